// The client's implementations of the locale engine's external functions,
// registered in slots 0 to 17 when the client role is first initialised: the
// engine then reads its variables through the library's configuration
// (process environment, GLS copies, files, defaults) and reports errors of
// operations without a context in temperr.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "datetime/dtvalue.h"
#include "glsenv/glsenv.h"
#include "tarnwick/env.h"
#include "tarnwick/gls_util.h"
#include "tarnwick/glsenv.h"

extern "C" {
// Error slot for operations without a context: cl_ext_errno hands out its address whenever the
// engine passes no error pointer, so all such operations share this one int.
TARNWICK_API int temperr = 0;
}

namespace tarnwick::glsenv {
namespace {

// Longest variable name cl_ext_putenv accepts; its stack buffer holds this many bytes plus the
// terminator.
constexpr std::size_t kPutenvNameMax = 80;

// False when time() reports failure (-1) or the conversion fails; localtime_r writes into the
// caller's struct, not into a shared static one.
bool local_now(std::tm &out) noexcept {
    const std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && ::localtime_r(&now, &out) != nullptr;
}

// Casts any callback to the engine's generic slot type; the engine must call each slot through
// that function's real signature.
template <typename Fn>
gl_extfunc_t as_slot(Fn fn) noexcept {
    return reinterpret_cast<gl_extfunc_t>(fn);
}

}  // namespace

// call_once installs the table once even when several threads initialise at the same time; later
// calls return at once. A function's slot is its position in the table, so getenv is 0, putenv 15,
// currdate 16 and currtime 17.
void register_callbacks() noexcept {
    static std::once_flag once;
    std::call_once(once, [] {
        const gl_extfunc_t table[TW_GL_EXT_SLOTS] = {
            as_slot(&cl_ext_getenv), as_slot(&cl_ext_errno),    as_slot(&cl_ext_fclose),
            as_slot(&cl_ext_feof),   as_slot(&cl_ext_ferror),   as_slot(&cl_ext_fgetc),
            as_slot(&cl_ext_fgets),  as_slot(&cl_ext_fopen),    as_slot(&cl_ext_free),
            as_slot(&cl_ext_fseek),  as_slot(&cl_ext_ftell),    as_slot(&cl_ext_fwrite),
            as_slot(&cl_ext_getc),   as_slot(&cl_ext_malloc),   as_slot(&cl_ext_ungetc),
            as_slot(&cl_ext_putenv), as_slot(&cl_ext_currdate), as_slot(&cl_ext_currtime)};
        for (int slot = 0; slot < TW_GL_EXT_SLOTS; ++slot) {
            (void)_gl_set_ext_funcptr(slot, table[slot]);
        }
    });
}

}  // namespace tarnwick::glsenv

extern "C" {

// Goes through the library's own lookup, so the engine reads the same values as the rest of the
// library.
TARNWICK_API char *cl_ext_getenv(const char *name) noexcept {
    return idx_ggetenv(name, -1);
}

TARNWICK_API int *cl_ext_errno(void *err) noexcept {
    return err != nullptr ? static_cast<int *>(err) : &temperr;
}

TARNWICK_API int cl_ext_fclose(FILE *stream) noexcept {
    return std::fclose(stream);
}

TARNWICK_API int cl_ext_feof(FILE *stream) noexcept {
    return std::feof(stream);
}

TARNWICK_API int cl_ext_ferror(FILE *stream) noexcept {
    return std::ferror(stream);
}

TARNWICK_API int cl_ext_fgetc(FILE *stream) noexcept {
    return std::fgetc(stream);
}

TARNWICK_API char *cl_ext_fgets(char *buf, int size, FILE *stream) noexcept {
    return std::fgets(buf, size, stream);
}

TARNWICK_API FILE *cl_ext_fopen(const char *path, const char *mode) noexcept {
    return std::fopen(path, mode);
}

TARNWICK_API void cl_ext_free(void *p) noexcept {
    std::free(p);
}

TARNWICK_API int cl_ext_fseek(FILE *stream, long offset, int whence) noexcept {
    return std::fseek(stream, offset, whence);
}

TARNWICK_API long cl_ext_ftell(FILE *stream) noexcept {
    return std::ftell(stream);
}

TARNWICK_API size_t cl_ext_fwrite(const void *p, size_t size, size_t count, FILE *stream) noexcept {
    return std::fwrite(p, size, count, stream);
}

TARNWICK_API int cl_ext_getc(FILE *stream) noexcept {
    // Not qualified with std:: because getc may be a macro.
    return getc(stream);
}

TARNWICK_API void *cl_ext_malloc(size_t size) noexcept {
    return std::malloc(size);
}

TARNWICK_API void *cl_ext_calloc(size_t count, size_t size) noexcept {
    return std::calloc(count, size);
}

TARNWICK_API void *cl_ext_realloc(void *p, size_t size) noexcept {
    return std::realloc(p, size);
}

TARNWICK_API int cl_ext_ungetc(int c, FILE *stream) noexcept {
    return std::ungetc(c, stream);
}

// Splits "NAME=value" without changing text: for "DBDATE=Y4MD-" the name is "DBDATE" (6 bytes),
// copied and terminated, and the value is the pointer just past '='. Returns -1 on null text, a
// missing '=' or an over-long name.
TARNWICK_API int cl_ext_putenv(char *text) noexcept {
    if (text == nullptr) return -1;
    const char *eq = std::strchr(text, '=');
    if (eq == nullptr) return -1;
    const auto name_len = static_cast<std::size_t>(eq - text);
    // A longer name would be cut into another variable's name.
    if (name_len > tarnwick::glsenv::kPutenvNameMax) return -1;
    char name[tarnwick::glsenv::kPutenvNameMax + 1];
    std::memcpy(name, text, name_len);
    name[name_len] = '\0';
    return gputenv(name, eq + 1);
}

TARNWICK_API int cl_ext_currdate(int16_t mdy[3]) noexcept {
    if (mdy == nullptr) return -1;
    return tarnwick::datetime::current_mdy(mdy);  // DBTODAY and rdtsetcurr included
}

// Fills twelve ints: 0 in slots 0, 10 and 11; slots 1 to 9 hold seconds, minutes, hour, day of
// month, month (0-based), year since 1900, weekday, day of year and the DST flag, as std::tm keeps
// them.
TARNWICK_API int cl_ext_currtime(int tm[12]) noexcept {
    if (tm == nullptr) return -1;
    std::tm now{};
    if (!tarnwick::glsenv::local_now(now)) return -1;
    const int fields[12] = {0,           now.tm_sec,   now.tm_min,  now.tm_hour,
                            now.tm_mday, now.tm_mon,   now.tm_year, now.tm_wday,
                            now.tm_yday, now.tm_isdst, 0,           0};
    std::memcpy(tm, fields, sizeof fields);
    return 0;
}

}  // extern "C"
