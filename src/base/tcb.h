// The control blocks: all mutable per-thread state of the library. Each
// thread has its own pair, created by the first accessor call of that thread
// (CheckOsInit, CheckGenInit) and released at thread end or by FreeAllTcbs.
#pragma once

#include <cstdint>

#include "tarnwick/tcb.h"
#include "tarnwick/types.h"

// Operating-system layer block. Members in their documented order.
struct ostcb {
    int status;          // reserved, 0
    int descriptors[2];  // unused by this library, -1
    void *connection;    // (void *)-1: none
    int scratch_size;    // comparison scratch area, grown in steps of 128
    char *scratch;
    int second_handle;          // unused by this library, -1
    unsigned char ctype[258];   // copy of _qxctype when the block was made
    unsigned char lowmap[256];  // copy of _qx2lowmap
    unsigned char upmap[256];   // copy of _qx2upmap
    int nls_flags;              // kNlsActive: the platform locales of DBNLS mode are in use
    int os_error;               // checkOsApi() when the block was made
};

// Message-catalog state of a thread; filled by the message-catalog family.
struct MsgCatalogState {
    char *file_name;
    int fd;  // -1 when no catalog is open
    int32_t index_offset;
    int32_t text_offset;
    char *text_buffer;
    int text_buffer_size;
    char *long_buffer;
    int long_buffer_size;
};

// Data-type layer block. Members in their documented order.
struct gentcb {
    datetime_t *fixed_current;  // set by rdtsetcurr; null: use the clock
    int32_t quarter_stamp;      // 900-second period in which today was worked out
    interval_t dbtoday_offset;  // DBTODAY date minus the current date
    int32_t today;              // cached DATE of today, or the one fixed by rsettoday
    int32_t dbtoday_date;       // DATE from DBTODAY
    int conversion_error;       // get_toerrno / set_toerrno
    char *conversion_text;      // DECIMAL-to-text buffer, default size 80
    int conversion_text_size;
    int16_t escape_flag;  // a MATCHES/LIKE escape is in force
    int switches;         // kSwitch* bits
    int gen_error;        // checkGenApi() when the block was made
    int gls_error;        // get_glserror / set_glserror
    int input_position;   // converted character stream: next byte
    int input_count;      // converted character stream: bytes waiting
    MsgCatalogState catalog;
    int float_type;  // zdxGEN_setFloatType
    int decimal_calc_mode;
};

namespace tarnwick::base {

// ostcb::nls_flags
inline constexpr int kNlsActive = 2;

// gentcb::switches
inline constexpr int kSwitchTodayFixed = 1;
inline constexpr int kSwitchDbtodayBusy = 2;
inline constexpr int kSwitchDbtodayOffsetValid = 4;
inline constexpr int kSwitchDbtodayInvalid = 8;
inline constexpr int kSwitchDbVersion = 16;
inline constexpr int kSwitchDtenvRead = 32;
inline constexpr int kSwitchDtenvOn = 64;
inline constexpr int kSwitchPrec16On = 128;
inline constexpr int kSwitchPrec16Read = 256;

// The blocks of the calling thread if they exist, without creating them.
ostcb *current_ostcb() noexcept;
gentcb *current_gentcb() noexcept;

// Test seam: the next n block allocations fail (0 turns it off).
void fail_next_block_allocations(int n) noexcept;

}  // namespace tarnwick::base
