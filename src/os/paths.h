// Internal interface of the path and account services.
#pragma once

namespace tarnwick::os {

// Test seam: when set (non-null), ggethomepath answers this directory instead
// of the account entry's home. Null restores the account lookup. Not thread-safe;
// for test set-up only.
void set_home_override(const char *dir) noexcept;

}  // namespace tarnwick::os
