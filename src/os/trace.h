// Internal interface of the protocol trace.
#pragma once

struct ostcb;

namespace tarnwick::os {

// Sets up the protocol trace of a new operating-system block from SQLIDEBUG.
void setup_trace(ostcb *block) noexcept;

}  // namespace tarnwick::os
