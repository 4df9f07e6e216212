// The over-long value warning of the environment layer. Its three texts are
// fixed; tools read them from standard error.
#include "os/env.h"

namespace tarnwick::os {

void log_too_long(std::FILE *stream, const char *name, int index, int maxlen, const char *fname,
                  int line, int status) noexcept {
    if (maxlen < 1) {
        int row = resolve_default_row(name, index);
        if (row >= 0) maxlen = Qel_DVals[row].maxlen;
    }
    zdx_log_error(stream, "WARNING: ");
    zdx_log_error(stream, "Environment variable %s is too long (maximum is %d characters).",
                  name != nullptr ? name : "(Unknown)", maxlen);
    if (fname != nullptr) {
        zdx_log_error(stream, "File: %s, line: %d, status: %d.", fname, line, status);
    }
}

}  // namespace tarnwick::os
