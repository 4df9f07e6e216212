// The version report: the only code of the library that ends the process.
#include "tarnwick/version.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tarnwick/primitives.h"

extern "C" TARNWICK_API int sqprvers(int argc, const char *argument, const char *banner) noexcept {
    if (argc != 2 || argument == nullptr) return 0;
    if (stcmpr(argument, "-V") != 0 && stcmpr(argument, "-v") != 0) return 0;
    // The results of the writes are deliberately not examined: the report
    // exits 0 whatever happened to standard output.
    if (banner != nullptr) {
        [[maybe_unused]] ssize_t n = ::write(1, banner, std::strlen(banner));
    }
    [[maybe_unused]] ssize_t n = ::write(1, "\n", 1);
    std::exit(0);
}
