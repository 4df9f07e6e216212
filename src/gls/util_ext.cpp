// The table of replaceable external functions, its wrappers and defaults,
// error contexts, allocation and environment reads.
//
// The table and its switch are the process's (owned here, set by
// gl_setextfunc and _gl_set_ext_funcptr): clients set slots before concurrent
// use, and every read is an atomic load, so readers on other threads see
// either the old or the new function, never a torn pointer.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "gls/util.h"

namespace tarnwick::gls {
namespace util {
namespace {

// One pointer per slot, zero-initialised at compile time, so every wrapper falls back to its
// default until a slot is set.
constinit std::atomic<gl_extfunc_t> slots[TW_GL_EXT_SLOTS] = {};
// Raised by the first successful set_slot and never lowered here; until then active_slot skips the
// table load entirely.
constinit std::atomic<bool> slots_in_use{false};

bool valid_slot(int slot) noexcept {
    return slot >= 0 && slot < TW_GL_EXT_SLOTS;
}

}  // namespace

// Null means the default applies. That happens for an out-of-range slot, before any slot was set,
// or when the slot holds null. The acquire loads pair with the release stores in set_slot.
gl_extfunc_t active_slot(int slot) noexcept {
    if (!slots_in_use.load(std::memory_order_acquire) || !valid_slot(slot)) return nullptr;
    return slots[slot].load(std::memory_order_acquire);
}

// Unlike active_slot, this ignores slots_in_use and reports the raw slot contents; out-of-range
// slots read as null.
gl_extfunc_t slot_value(int slot) noexcept {
    return valid_slot(slot) ? slots[slot].load(std::memory_order_acquire) : nullptr;
}

// Storing null sends a slot back to its default. An out-of-range slot is refused and leaves both
// the table and the switch untouched.
bool set_slot(int slot, gl_extfunc_t fn) noexcept {
    if (!valid_slot(slot)) return false;
    // The slot is stored before the switch is raised, so a reader whose acquire load sees the
    // switch also sees this store.
    slots[slot].store(fn, std::memory_order_release);
    slots_in_use.store(true, std::memory_order_release);
    return true;
}

}  // namespace util

namespace {

// The slot's function as its own type, or null when the default applies.
template <typename Fn>
Fn hook(int slot) noexcept {
    // The cast does not check types: each slot must hold a function of the type its wrapper names
    // here.
    return reinterpret_cast<Fn>(util::active_slot(slot));
}

// Splits the broken-down local time of now; false when there is no clock.
bool local_now(std::tm *out) noexcept {
    // std::time returns (time_t)-1 when no calendar time is available; localtime_r fills out
    // without using shared static storage.
    std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, out) != nullptr;
}

}  // namespace

void set_error(void *err, int code) noexcept {
    // The error cell comes through the errno hook, whose default treats err itself as the int; a
    // null cell, such as a null err under the default, drops the code.
    int *slot = _gl_ext_errno(err);
    if (slot != nullptr) *slot = code;
}

int get_error(void *err) noexcept {
    int *slot = _gl_ext_errno(err);
    return slot != nullptr ? *slot : 0;
}

void *alloc(std::size_t size) noexcept {
    // A zero size yields null without calling the hook, so callers never get a zero-byte block;
    // null also means the hook failed.
    return size == 0 ? nullptr : _gl_ext_malloc(size);
}

void release(void *p) noexcept {
    // Null is filtered here, so a hook installed for the free slot is never called with null.
    if (p != nullptr) _gl_ext_free(p);
}

const char *env_var(const char *name) noexcept {
    if (name == nullptr) return nullptr;
    const char *value = _gl_ext_getenv(name);
    // An unset variable and an empty one both read as null, so callers treat GLSLOG= or
    // TARNWICKDIR= like an absent variable.
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

int stream_getc(std::FILE *stream) noexcept {
    return _gl_ext_fgetc(stream);
}

int stream_ungetc(int c, std::FILE *stream) noexcept {
    return _gl_ext_ungetc(c, stream);
}

char *stream_gets(char *buf, int size, std::FILE *stream) noexcept {
    return _gl_ext_fgets(buf, size, stream);
}

int stream_close(std::FILE *stream) noexcept {
    return _gl_ext_fclose(stream);
}

}  // namespace tarnwick::gls

using tarnwick::gls::hook;

extern "C" {

// ---- The table ----

TARNWICK_API int gl_setextfunc(void *err, int slot, gl_extfunc_t fn) noexcept {
    // Unlike _gl_set_ext_funcptr, this also reports a bad slot through the error context, as
    // kGlBadArgument.
    if (!tarnwick::gls::util::set_slot(slot, fn)) {
        tarnwick::gls::set_error(err, tarnwick::gls::kGlBadArgument);
        return -1;
    }
    return 0;
}

TARNWICK_API gl_extfunc_t _gl_get_ext_funcptr(int slot) noexcept {
    return tarnwick::gls::util::slot_value(slot);
}

TARNWICK_API int _gl_set_ext_funcptr(int slot, gl_extfunc_t fn) noexcept {
    return tarnwick::gls::util::set_slot(slot, fn) ? 0 : -1;
}

// ---- Defaults ----

TARNWICK_API int *gl_ext_errno(void *err) noexcept {
    // The default context is the int itself: callers pass err as a pointer to their error code.
    return static_cast<int *>(err);
}

TARNWICK_API char *gl_ext_getenv(const char *name) noexcept {
    return name != nullptr ? std::getenv(name) : nullptr;
}

TARNWICK_API int gl_ext_putenv(char *text) noexcept {
    return ::putenv(text);
}

TARNWICK_API void *gl_ext_malloc(size_t size) noexcept {
    return std::malloc(size);
}

TARNWICK_API void gl_ext_free(void *p) noexcept {
    std::free(p);
}

TARNWICK_API FILE *gl_ext_fopen(const char *path, const char *mode) noexcept {
    return std::fopen(path, mode);
}

TARNWICK_API int gl_ext_fclose(FILE *stream) noexcept {
    return std::fclose(stream);
}

TARNWICK_API int gl_ext_fgetc(FILE *stream) noexcept {
    return std::fgetc(stream);
}

TARNWICK_API int gl_ext_getc(FILE *stream) noexcept {
    return getc(stream);
}

TARNWICK_API int gl_ext_ungetc(int c, FILE *stream) noexcept {
    return std::ungetc(c, stream);
}

TARNWICK_API char *gl_ext_fgets(char *buf, int size, FILE *stream) noexcept {
    return std::fgets(buf, size, stream);
}

TARNWICK_API size_t gl_ext_fwrite(const void *p, size_t size, size_t count, FILE *stream) noexcept {
    return std::fwrite(p, size, count, stream);
}

TARNWICK_API int gl_ext_feof(FILE *stream) noexcept {
    return std::feof(stream);
}

TARNWICK_API int gl_ext_ferror(FILE *stream) noexcept {
    return std::ferror(stream);
}

TARNWICK_API int gl_ext_fseek(FILE *stream, long offset, int whence) noexcept {
    return std::fseek(stream, offset, whence);
}

TARNWICK_API long gl_ext_ftell(FILE *stream) noexcept {
    return std::ftell(stream);
}

TARNWICK_API int gl_ext_currdate(int16_t mdy[3]) noexcept {
    std::tm now{};
    if (!tarnwick::gls::local_now(&now)) return -1;
    // tm_mon counts months from 0 and tm_year counts years from 1900, so both are shifted to
    // calendar numbering; the order is month, day, year.
    mdy[0] = static_cast<int16_t>(now.tm_mon + 1);
    mdy[1] = static_cast<int16_t>(now.tm_mday);
    mdy[2] = static_cast<int16_t>(now.tm_year + 1900);
    return 0;
}

TARNWICK_API int gl_ext_currtime(int tm[12]) noexcept {
    std::tm now{};
    if (!tarnwick::gls::local_now(&now)) return -1;
    // Element 0 and the last two stay 0. Elements 1 to 9 copy struct tm's fields unshifted, so the
    // month stays 0-based and the year stays relative to 1900, unlike gl_ext_currdate.
    const int fields[12] = {0,           now.tm_sec,   now.tm_min,  now.tm_hour,
                            now.tm_mday, now.tm_mon,   now.tm_year, now.tm_wday,
                            now.tm_yday, now.tm_isdst, 0,           0};
    std::memcpy(tm, fields, sizeof fields);
    return 0;
}

// ---- Wrappers: the slot when set, else the default ----

TARNWICK_API int *_gl_ext_errno(void *err) noexcept {
    // Each wrapper reads its slot once per call, so a slot changed concurrently affects only later
    // calls.
    auto fn = hook<gl_ext_errno_fn>(TW_GL_EXT_ERRNO);
    return fn != nullptr ? fn(err) : gl_ext_errno(err);
}

TARNWICK_API char *_gl_ext_getenv(const char *name) noexcept {
    auto fn = hook<gl_ext_getenv_fn>(TW_GL_EXT_GETENV);
    return fn != nullptr ? fn(name) : gl_ext_getenv(name);
}

TARNWICK_API int _gl_ext_putenv(char *text) noexcept {
    auto fn = hook<gl_ext_putenv_fn>(TW_GL_EXT_PUTENV);
    return fn != nullptr ? fn(text) : gl_ext_putenv(text);
}

TARNWICK_API void *_gl_ext_malloc(size_t size) noexcept {
    auto fn = hook<gl_ext_malloc_fn>(TW_GL_EXT_MALLOC);
    return fn != nullptr ? fn(size) : gl_ext_malloc(size);
}

TARNWICK_API void _gl_ext_free(void *p) noexcept {
    auto fn = hook<gl_ext_free_fn>(TW_GL_EXT_FREE);
    // Null pointers reach the hook or std::free unchanged here; only release filters them.
    if (fn != nullptr) {
        fn(p);
    } else {
        gl_ext_free(p);
    }
}

TARNWICK_API FILE *_gl_ext_fopen(const char *path, const char *mode) noexcept {
    auto fn = hook<gl_ext_fopen_fn>(TW_GL_EXT_FOPEN);
    return fn != nullptr ? fn(path, mode) : gl_ext_fopen(path, mode);
}

TARNWICK_API int _gl_ext_fclose(FILE *stream) noexcept {
    auto fn = hook<gl_ext_stream_fn>(TW_GL_EXT_FCLOSE);
    return fn != nullptr ? fn(stream) : gl_ext_fclose(stream);
}

TARNWICK_API int _gl_ext_fgetc(FILE *stream) noexcept {
    auto fn = hook<gl_ext_stream_fn>(TW_GL_EXT_FGETC);
    return fn != nullptr ? fn(stream) : gl_ext_fgetc(stream);
}

TARNWICK_API int _gl_ext_getc(FILE *stream) noexcept {
    auto fn = hook<gl_ext_stream_fn>(TW_GL_EXT_GETC);
    return fn != nullptr ? fn(stream) : gl_ext_getc(stream);
}

TARNWICK_API int _gl_ext_ungetc(int c, FILE *stream) noexcept {
    auto fn = hook<gl_ext_ungetc_fn>(TW_GL_EXT_UNGETC);
    return fn != nullptr ? fn(c, stream) : gl_ext_ungetc(c, stream);
}

TARNWICK_API char *_gl_ext_fgets(char *buf, int size, FILE *stream) noexcept {
    auto fn = hook<gl_ext_fgets_fn>(TW_GL_EXT_FGETS);
    return fn != nullptr ? fn(buf, size, stream) : gl_ext_fgets(buf, size, stream);
}

TARNWICK_API size_t _gl_ext_fwrite(const void *p, size_t size, size_t count,
                                   FILE *stream) noexcept {
    auto fn = hook<gl_ext_fwrite_fn>(TW_GL_EXT_FWRITE);
    return fn != nullptr ? fn(p, size, count, stream) : gl_ext_fwrite(p, size, count, stream);
}

TARNWICK_API int _gl_ext_feof(FILE *stream) noexcept {
    auto fn = hook<gl_ext_stream_fn>(TW_GL_EXT_FEOF);
    return fn != nullptr ? fn(stream) : gl_ext_feof(stream);
}

TARNWICK_API int _gl_ext_ferror(FILE *stream) noexcept {
    auto fn = hook<gl_ext_stream_fn>(TW_GL_EXT_FERROR);
    return fn != nullptr ? fn(stream) : gl_ext_ferror(stream);
}

TARNWICK_API int _gl_ext_fseek(FILE *stream, long offset, int whence) noexcept {
    auto fn = hook<gl_ext_fseek_fn>(TW_GL_EXT_FSEEK);
    return fn != nullptr ? fn(stream, offset, whence) : gl_ext_fseek(stream, offset, whence);
}

TARNWICK_API long _gl_ext_ftell(FILE *stream) noexcept {
    auto fn = hook<gl_ext_ftell_fn>(TW_GL_EXT_FTELL);
    return fn != nullptr ? fn(stream) : gl_ext_ftell(stream);
}

TARNWICK_API int _gl_ext_currdate(int16_t mdy[3]) noexcept {
    auto fn = hook<gl_ext_currdate_fn>(TW_GL_EXT_CURRDATE);
    return fn != nullptr ? fn(mdy) : gl_ext_currdate(mdy);
}

TARNWICK_API int _gl_ext_currtime(int tm[12]) noexcept {
    auto fn = hook<gl_ext_currtime_fn>(TW_GL_EXT_CURRTIME);
    return fn != nullptr ? fn(tm) : gl_ext_currtime(tm);
}

// ---- Environment and allocation ----

TARNWICK_API char *_gl_get_env_var(const char *name) noexcept {
    // The const_cast only restores the char * of the C signature; the string comes from the getenv
    // hook or std::getenv, not from alloc.
    return const_cast<char *>(tarnwick::gls::env_var(name));
}

TARNWICK_API void *_gl_alloc_ptr(size_t size) noexcept {
    // Goes through alloc, so a zero size gives null without calling the malloc hook.
    return tarnwick::gls::alloc(size);
}

TARNWICK_API void _gl_free_ptr(void *p) noexcept {
    tarnwick::gls::release(p);
}

// Frees through release: null is ignored, and anything else goes to the free hook or std::free.
TARNWICK_API void gl_destroystring(char *s) noexcept {
    tarnwick::gls::release(s);
}

}  // extern "C"
