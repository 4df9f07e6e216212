// The library's character-class and case tables (_qxctype, _qx2lowmap,
// _qx2upmap of tarnwick/primitives.h) and their loaders.
//
// The tables are process-wide and start with fixed contents (ctype.cpp). The
// loaders replace them either with the fixed 8-bit rule or with the platform's
// classification under a platform locale (the legacy DBNLS mode).
#pragma once

#include "tarnwick/errors.h"

namespace tarnwick::base {

enum class ClassLoadStatus : int {
    kOk = 0,
    kFailed = TW_E_CLASSLOAD,          // no thread block, or the platform refused the locale
    kLocaleRejected = TW_E_NLS_CTYPE,  // the platform rejected the named locale
    kNoMemory = TW_E_NOMEM,            // the tables could not be filled
};

// rldctype: the first call of the process loads the tables as DBNLS asks and
// reports how that went; every later call answers kOk at once. Safe when
// threads make the first call together: the others wait for the load.
[[nodiscard]] ClassLoadStatus load_classes_once() noexcept;

// rldnlsctype: sets the platform's LC_CTYPE to locale_name, then fills the
// tables from it. kLocaleRejected leaves the tables untouched.
[[nodiscard]] ClassLoadStatus load_classes_for_locale(const char *locale_name) noexcept;

// ldctypearr: fills all three tables from the platform's classification under
// its current LC_CTYPE. kFailed, before anything is touched, when the
// operating-system thread block cannot be had.
[[nodiscard]] ClassLoadStatus load_platform_classes() noexcept;

// rld8bitarr: bytes 0x80-0xAC become lower-case letters, 0xAD-0xFF
// punctuation; bytes below 0x80 and the case maps are left as they are.
void load_fixed_high_classes() noexcept;

}  // namespace tarnwick::base
