// Protocol trace set-up for a new operating-system block.
#include "os/trace.h"

#include "tarnwick/env.h"

namespace tarnwick::os {

void setup_trace(ostcb *) noexcept {
    // SQLIDEBUG is read here so that the variable table is in place when a
    // block is made; the trace writer itself arrives with the protocol trace
    // family (a later issue) and until then tracing stays off.
    [[maybe_unused]] const char *setting = idx_ggetenv("SQLIDEBUG", TW_IDX_SQLIDEBUG);
}

}  // namespace tarnwick::os
