// Internal interface of the locale engine's utilities: error contexts, the
// replaceable external functions, allocation, path search and logging. Every
// other part of the engine reaches the platform only through these.
//
// Contract shared by the engine's parts (fixed here so that they can be built
// side by side): the functions below are implemented in src/gls/util*.cpp,
// with the C entry points of the same operations in include/tarnwick/gls_util.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tarnwick/gls_util.h"

namespace tarnwick::gls {

// Engine error codes (small positive numbers stored in an error context).
enum GlError : int {
    kGlOk = 0,
    kGlNoMemory = 3,
    kGlNotFound = 8,        // file not found; name or directory too long
    kGlBadArgument = 9,     // slot or category out of range, specifier too long
    kGlBadFile = 11,        // not a locale object file, marker missing, malformed
    kGlMixedCodesets = 12,
    kGlKeyTooLong = 21,     // character-keyed table key longer than allowed
};

// Stores code in the error code that the error context stands for (through
// external slot 1; by default the context is the address of an int). A null
// context is ignored.
void set_error(void *err, int code) noexcept;
// The error code an error context holds (0 for a null context).
int get_error(void *err) noexcept;

// Allocation through external slots 13 (malloc) and 8 (free). Size 0 gives
// null; freeing null does nothing.
void *alloc(std::size_t size) noexcept;
void release(void *p) noexcept;

// The value of an environment variable read through slot 0, or null when it
// is unset or empty.
const char *env_var(const char *name) noexcept;

// Opens an engine file: file name F under directory D with version V (for
// example "registry", "cm", "3"), by the engine's search rules (directory
// mark, absolute names, GL_PATH, TARNWICKDIR/gls/DV/F then TARNWICKDIR/gls/D/F).
// Null with error 8 (or 3) in err when nothing opens.
std::FILE *path_search(void *err, const char *file, const char *dir, const char *version) noexcept;

// Stream input through the external slots (5 fgetc, 14 ungetc, 6 fgets,
// 2 fclose, 3 feof, 4 ferror).
int stream_getc(std::FILE *stream) noexcept;
int stream_ungetc(int c, std::FILE *stream) noexcept;
char *stream_gets(char *buf, int size, std::FILE *stream) noexcept;
int stream_close(std::FILE *stream) noexcept;

// Appends one line to the engine's log (GLSLOG, GLSDEBUG); printf-style.
void log_message(const char *format, ...) noexcept __attribute__((format(printf, 1, 2)));

// ---- Further internals of the utilities (util*.cpp) ----
// In their own namespace, so that names private to other parts of the engine
// cannot collide with them.
namespace util {

// The directory mark, and the limits of the path search.
inline constexpr unsigned char kDirMark = TW_GL_DIR_MARK;
inline constexpr std::size_t kPathBufferSize = 1024;  // longer paths are allocated
inline constexpr std::size_t kMaxInstallDirLen = 256;

// The function in an external slot when the switch is on, else null (also
// for a slot outside 0..17). Acquire load: a slot set before the switch is
// seen complete.
gl_extfunc_t active_slot(int slot) noexcept;
// The raw slot contents, and setting a slot (turns the switch on); false for
// a slot outside 0..17.
gl_extfunc_t slot_value(int slot) noexcept;
[[nodiscard]] bool set_slot(int slot, gl_extfunc_t fn) noexcept;

// How the path search opens its candidates.
enum class Opener { kExternal, kPlatform };  // slot 7, or the C library's fopen

std::FILE *path_search(void *err, const char *file, const char *dir, const char *version,
                       Opener how) noexcept;
// gl_open_file: the name with every directory mark replaced by "/".
std::FILE *open_marked(void *err, const char *name, Opener how) noexcept;

// The log: reads the switches once (writing the header), logs one message,
// and forgets the switches.
void log_init() noexcept;
void log_vmessage(const char *format, std::va_list ap) noexcept
    __attribute__((format(printf, 1, 0)));
void log_reset() noexcept;

// Name caches (util_cache.cpp). The locale is accepted for its case mapping.
[[nodiscard]] bool cache_add(gl_locale_t *loc, gl_mb_cache_t **cache, const char *name,
                             int value) noexcept;
[[nodiscard]] bool cache_add(gl_locale_t *loc, gl_wc_cache_t **cache, const gl_wchar_t *name,
                             int value) noexcept;
int cache_match(gl_locale_t *loc, const gl_mb_cache_t *cache, const char *text,
                int *value) noexcept;
int cache_match(gl_locale_t *loc, const gl_wc_cache_t *cache, const gl_wchar_t *text,
                int *value) noexcept;
void cache_free(gl_mb_cache_t **cache) noexcept;
void cache_free(gl_wc_cache_t **cache) noexcept;

// Readers of the engine's text files (util_read.cpp); contracts as their C
// entry points in tarnwick/gls_util.h.
int skip_whitespace(std::FILE *stream) noexcept;
int read_int(std::FILE *stream) noexcept;
double read_double(std::FILE *stream) noexcept;
[[nodiscard]] bool read_hex(std::FILE *stream, int n, std::uint32_t *value) noexcept;
int read_hex_digit(std::FILE *stream) noexcept;
int read_hex_byte(std::FILE *stream) noexcept;
int read_word(std::FILE *stream, char *buf, int size) noexcept;

int count_digits(std::uint32_t magnitude, int base) noexcept;
int int_power(int base, int exponent) noexcept;
double float_power(double base, int exponent) noexcept;

}  // namespace util
}  // namespace tarnwick::gls
