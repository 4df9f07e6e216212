/* Export and linkage macros shared by every public header. */
#ifndef TARNWICK_EXPORT_H
#define TARNWICK_EXPORT_H

#if defined(__GNUC__)
#define TARNWICK_API __attribute__((visibility("default")))
#else
#define TARNWICK_API
#endif

/* Library functions never throw: C++ callers see them as noexcept. */
#ifdef __cplusplus
#define TARNWICK_NOEXCEPT noexcept
#else
#define TARNWICK_NOEXCEPT
#endif

#ifdef __cplusplus
#define TARNWICK_BEGIN_DECLS extern "C" {
#define TARNWICK_END_DECLS }
#else
#define TARNWICK_BEGIN_DECLS
#define TARNWICK_END_DECLS
#endif

#endif
