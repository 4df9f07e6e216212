// Internal interface of the locale engine's utilities: error contexts, the
// replaceable external functions, allocation, path search and logging. Every
// other part of the engine reaches the platform only through these.
//
// Contract shared by the engine's parts (fixed here so that they can be built
// side by side): the functions below are implemented in src/gls/util*.cpp,
// with the C entry points of the same operations in include/tarnwick/gls_util.h.
#pragma once

#include <cstddef>
#include <cstdio>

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

}  // namespace tarnwick::gls
