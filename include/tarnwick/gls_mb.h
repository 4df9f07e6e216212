/* Multibyte characters and strings of a locale object: the character model
 * and the operations on characters and strings in both forms.
 *
 * A multibyte character is 1 to 4 bytes forming a key of the locale's CTYPE
 * character table; its wide value (gl_wchar_t) is those bytes read as one
 * big-endian number. A wide value is written back in as many bytes as it
 * needs, but never fewer than the locale's shortest character.
 *
 * Terminated strings: a multibyte string ends with a character of zero bytes
 * as long as the shortest character (one zero byte in most code sets); a
 * wide string ends with 0. In code sets whose terminator is one byte, a zero
 * byte ends a terminated string wherever it stands.
 *
 * Lengths: the _zdx_gl_ forms take explicit lengths (bytes of a multibyte
 * string, characters of a wide one); -1 stands for a terminated string. The
 * gl_ forms work on terminated strings. Nothing is read past an explicit
 * length, nor written past a caller's size.
 *
 * Every operation reports failures in the locale object's error code
 * (gl_errno); a null locale pointer stands for the built-in default locale.
 * Codes: 1 bytes that are no character, a value that cannot be encoded (or
 * above 255 in a single-byte locale); 2 null string; 4 negative index or
 * count; 5 bad position range; 7 character incomplete within the length,
 * non-printable character where a width is asked; 9 negative length other
 * than -1; 13 output function failed; 14 no room in the buffer; 16 input at
 * its end before a character; 56 one string terminated and the other
 * counted.
 *
 * A locale without a character table behaves as a single-byte locale in
 * which every byte is a character without classes or case. */
#ifndef TARNWICK_GLS_MB_H
#define TARNWICK_GLS_MB_H

#include <stdio.h>

#include "tarnwick/export.h"
#include "tarnwick/gls_locale.h"

TARNWICK_BEGIN_DECLS

#define GL_MB_E_BADCHAR 1
#define GL_MB_E_NULLSTR 2
#define GL_MB_E_NOMEM 3
#define GL_MB_E_BADINDEX 4
#define GL_MB_E_BADRANGE 5
#define GL_MB_E_INCOMPLETE 7
#define GL_MB_E_BADLEN 9
#define GL_MB_E_PUTFAIL 13
#define GL_MB_E_NOROOM 14
#define GL_MB_E_END 16
#define GL_MB_E_MIXED 56

/* Class masks of gl_ctype; a class of the locale's own with bit b has the
 * mask 2048 << b. */
#define GL_CT_UPPER 1
#define GL_CT_LOWER 2
#define GL_CT_ALPHA 4
#define GL_CT_DIGIT 8
#define GL_CT_SPACE 16
#define GL_CT_CNTRL 32
#define GL_CT_PUNCT 64
#define GL_CT_GRAPH 128
#define GL_CT_PRINT 256
#define GL_CT_XDIGIT 512
#define GL_CT_BLANK 1024
#define GL_CT_ALNUM 12

/* Byte functions of gl_getmb and gl_putmb: the next byte (0..255) or a
 * negative value at the end; the byte written, or a negative value when
 * writing fails. */
typedef int (*gl_getbyte_t)(void *stream);
typedef int (*gl_putbyte_t)(int byte, void *stream);

/* ---- Character conversion ----
 * mbtowc: bytes of the character at s (at most n; -1: up to the terminator),
 * its value in *wc (may be null); 0 when the value is 0; -1 with 1 (no
 * character) or 7 (incomplete, or no byte). A null s gives 0.
 * gl_full_mbtowc refuses n below 1 with 7. wctomb writes the value's bytes
 * (at most 4) and answers their count (0 for a null s). gl_wclen is that
 * count without writing. */
TARNWICK_API int gl_full_mbtowc(gl_locale_t *loc, gl_wchar_t *wc, const char *s,
                                int n) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_mbtowc(gl_locale_t *loc, gl_wchar_t *wc, const char *s,
                                     int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_wctomb(gl_locale_t *loc, char *s, gl_wchar_t wc) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_mblen(gl_locale_t *loc, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_mblen(gl_locale_t *loc, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wclen(gl_locale_t *loc, gl_wchar_t wc) TARNWICK_NOEXCEPT;

/* ---- String conversion ----
 * Multibyte to wide: at most max values into out (null out: count only);
 * a terminated input stores its 0 when it fits; the count without the 0, or
 * -1 with 1 (no character, or a character cut by the end of a counted
 * input). The _gl_is_ forms widen each byte.
 * Wide to multibyte: at most size bytes; a character that does not fit ends
 * the conversion (no terminator); a terminated input gets its terminator
 * when it fits. The byte count without the terminator, or -1 with 1.
 * gl_mbstowcslen: the characters of a terminated string, or -1. */
TARNWICK_API int _gl_is_mbstowcs(gl_locale_t *loc, gl_wchar_t *out, const char *s,
                                 int max) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_is_mbfstowcfs(gl_locale_t *loc, gl_wchar_t *out, const char *s, int len,
                                       int max) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_im_mbstowcs(gl_locale_t *loc, gl_wchar_t *out, const char *s,
                                 int max) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_im_mbfstowcfs(gl_locale_t *loc, gl_wchar_t *out, const char *s, int len,
                                       int max) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_is_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws,
                                 int size) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_is_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws, int count,
                                     int size) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws,
                                  int size) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws, int count,
                                       int size) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbstowcslen(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;

/* ---- Lengths ----
 * gl_wcsbytes: 4 bytes per character, terminator included. gl_mbsbytes
 * counts the terminator, gl_mbsbytes_nt does not. mbslen counts characters.
 * -1 with the error (1, 2, 7) when the bytes are no string. */
TARNWICK_API int gl_wcslen(gl_locale_t *loc, const gl_wchar_t *ws) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcsbytes(gl_locale_t *loc, const gl_wchar_t *ws) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbsbytes(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbsbytes_nt(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_im_mbslen(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_im_mbfslen(gl_locale_t *loc, const char *s, int len) TARNWICK_NOEXCEPT;

/* ---- Traversal ----
 * mbsnext: the address after the character at s (after the terminator when
 * s is at it); the _zdx_ form never reads past n bytes (7 when the
 * character does not fit). mbsprev: the start of the last character that
 * ends at or before pos (5 when pos is not after start, or inside the first
 * character). getmbsi: character i (0-based), null when the string ends
 * first (no error) or with 4 for a negative i; getmbsinull answers the
 * terminator instead. putmbsi replaces character i by the character at c
 * with gl_mbcreplace, which shifts the rest of the string at dest (the
 * caller provides room for a longer character) and answers dest.
 * charoffset: the start of the character holding pos, its length in *len
 * (7 when pos is before start). mbsterm writes a terminator at s and
 * answers s; ismbsterm: 1 when s is at a terminator. */
TARNWICK_API char *gl_full_mbsnext(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API char *_zdx_gl_full_mbsnext(gl_locale_t *loc, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_mbsprev(gl_locale_t *loc, const char *start,
                                   const char *pos) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_getmbsi(gl_locale_t *loc, const char *s, int i) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_getmbsinull(gl_locale_t *loc, const char *s, int i) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_putmbsi(gl_locale_t *loc, char *s, int i,
                                   const char *c) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_mbcreplace(gl_locale_t *loc, char *dest, const char *c) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_charoffset(gl_locale_t *loc, const char *start, const char *pos,
                                      int *len) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_mbsterm(gl_locale_t *loc, char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ismbsterm(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;

/* ---- Classes and case ----
 * gl_ctype: the mask of a class name (0 when unknown). iswctype/ismctype:
 * the character's class bits AND mask (0 for no character). Case of a wide
 * value: the pair's character, else the value itself. tomupper/tomlower
 * write the converted character at out (room for 4 bytes) and answer input
 * length * 256 + output length, -1 on error. tombs*: a whole terminated
 * string into out (size bytes, terminator included; 14 when it does not
 * fit); the output bytes without the terminator. towcs*: out may be ws; the
 * character count. gl_case_conv_outbuflen: room that the conversion of n
 * bytes may need. */
TARNWICK_API int gl_ctype(gl_locale_t *loc, const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_im_iswctype(gl_locale_t *loc, gl_wchar_t wc, int mask) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_im_ismctype(gl_locale_t *loc, const char *s, int mask) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_im_ismctype(gl_locale_t *loc, const char *s, int n,
                                     int mask) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t _gl_im_towupper(gl_locale_t *loc, gl_wchar_t wc) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t _gl_im_towlower(gl_locale_t *loc, gl_wchar_t wc) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_im_tomupper(gl_locale_t *loc, char *out, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_im_tomlower(gl_locale_t *loc, char *out, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_im_tomupper(gl_locale_t *loc, char *out, const char *s,
                                     int n) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_im_tomlower(gl_locale_t *loc, char *out, const char *s,
                                     int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_tombsupper(gl_locale_t *loc, char *out, int size,
                               const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_tombslower(gl_locale_t *loc, char *out, int size,
                               const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_towcsupper(gl_locale_t *loc, gl_wchar_t *out,
                               const gl_wchar_t *ws) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_towcslower(gl_locale_t *loc, gl_wchar_t *out,
                               const gl_wchar_t *ws) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_case_conv_outbuflen(gl_locale_t *loc, int n) TARNWICK_NOEXCEPT;

/* ---- Display width ----
 * 0 for the terminator; 2 for a character of the locale class "full_width";
 * 1 for other printable characters; -1 with 7 for a non-printable one
 * (gl_mbwidth: 1 for a non-printable single byte). The string forms add at
 * most n characters (4 for a negative n) or the characters from start up to
 * end (5 when start is after end), stopping at the terminator. */
TARNWICK_API int gl_wcwidth(gl_locale_t *loc, gl_wchar_t wc) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbwidth(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcswidth(gl_locale_t *loc, const gl_wchar_t *ws, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbswidth(gl_locale_t *loc, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcspwidth(gl_locale_t *loc, const gl_wchar_t *start,
                              const gl_wchar_t *end) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbspwidth(gl_locale_t *loc, const char *start,
                              const char *end) TARNWICK_NOEXCEPT;

/* ---- Trailing blanks ----
 * Lengths without the trailing run of characters that are "space" (wide
 * forms) or "blank" (multibyte forms) and not "cntrl". gl_mbsp: where that
 * run starts, null when there is none. The strunc forms terminate the
 * string there and answer it. */
TARNWICK_API int gl_wcsntslen(gl_locale_t *loc, const gl_wchar_t *ws) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcsntslen(gl_locale_t *loc, const gl_wchar_t *ws, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbsntslen(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_mbsntslen(gl_locale_t *loc, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbsntsbytes(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_mbsntsbytes(gl_locale_t *loc, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_mbsp(gl_locale_t *loc, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcsntstrunc(gl_locale_t *loc, gl_wchar_t *ws) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_mbsntstrunc(gl_locale_t *loc, char *s) TARNWICK_NOEXCEPT;

/* ---- String library ----
 * As the C library's namesakes, on characters; n counts characters.
 * The _zdx_ twins take each string's length after it (-1: terminated; a
 * terminated destination gets its terminator written). Both strings of one
 * call are terminated or both counted (56); other negative lengths are 9;
 * null strings 2. Copying and appending twins answer the destination's new
 * length (-1 on error); searching twins as their namesakes. The multibyte
 * chr forms take the character to find as a multibyte character at c;
 * spn and cspn count bytes. */
TARNWICK_API gl_wchar_t *gl_wcscat(gl_locale_t *loc, gl_wchar_t *d,
                                   const gl_wchar_t *s) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcscpy(gl_locale_t *loc, gl_wchar_t *d,
                                   const gl_wchar_t *s) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcsncpy(gl_locale_t *loc, gl_wchar_t *d, const gl_wchar_t *s,
                                    int n) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcsncat(gl_locale_t *loc, gl_wchar_t *d, const gl_wchar_t *s,
                                    int n) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcschr(gl_locale_t *loc, const gl_wchar_t *s,
                                   gl_wchar_t c) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcsrchr(gl_locale_t *loc, const gl_wchar_t *s,
                                    gl_wchar_t c) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcsspn(gl_locale_t *loc, const gl_wchar_t *s,
                           const gl_wchar_t *accept) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcscspn(gl_locale_t *loc, const gl_wchar_t *s,
                            const gl_wchar_t *reject) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcspbrk(gl_locale_t *loc, const gl_wchar_t *s,
                                    const gl_wchar_t *accept) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_wcswcs(gl_locale_t *loc, const gl_wchar_t *s,
                                   const gl_wchar_t *find) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcscat(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                                int slen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcscpy(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                                int slen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcsncpy(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                                 int slen, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcsncat(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                                 int slen, int n) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *_zdx_gl_wcschr(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                        gl_wchar_t c) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *_zdx_gl_wcsrchr(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                         gl_wchar_t c) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcsspn(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                const gl_wchar_t *accept, int alen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcscspn(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                 const gl_wchar_t *reject, int rlen) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *_zdx_gl_wcspbrk(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                         const gl_wchar_t *accept, int alen) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *_zdx_gl_wcswcs(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                        const gl_wchar_t *find, int flen) TARNWICK_NOEXCEPT;

TARNWICK_API char *gl_full_mbscat(gl_locale_t *loc, char *d, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_mbscpy(gl_locale_t *loc, char *d, const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_mbsncpy(gl_locale_t *loc, char *d, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_mbsncat(gl_locale_t *loc, char *d, const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_mbschr(gl_locale_t *loc, const char *s, const char *c) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_mbsrchr(gl_locale_t *loc, const char *s,
                                   const char *c) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_mbsspn(gl_locale_t *loc, const char *s,
                                const char *accept) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_mbscspn(gl_locale_t *loc, const char *s,
                                 const char *reject) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_mbspbrk(gl_locale_t *loc, const char *s,
                                   const char *accept) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_full_mbsmbs(gl_locale_t *loc, const char *s,
                                  const char *find) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_mbscat(gl_locale_t *loc, char *d, int dlen, const char *s,
                                     int slen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_mbscpy(gl_locale_t *loc, char *d, int dlen, const char *s,
                                     int slen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_mbsncpy(gl_locale_t *loc, char *d, int dlen, const char *s, int slen,
                                 int n) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_mbsncat(gl_locale_t *loc, char *d, int dlen, const char *s, int slen,
                                 int n) TARNWICK_NOEXCEPT;
TARNWICK_API char *_zdx_gl_full_mbschr(gl_locale_t *loc, const char *s, int slen,
                                       const char *c) TARNWICK_NOEXCEPT;
TARNWICK_API char *_zdx_gl_full_mbsrchr(gl_locale_t *loc, const char *s, int slen,
                                        const char *c) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_mbsspn(gl_locale_t *loc, const char *s, int slen, const char *accept,
                                     int alen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_mbscspn(gl_locale_t *loc, const char *s, int slen, const char *reject,
                                      int rlen) TARNWICK_NOEXCEPT;
TARNWICK_API char *_zdx_gl_full_mbspbrk(gl_locale_t *loc, const char *s, int slen,
                                        const char *accept, int alen) TARNWICK_NOEXCEPT;
TARNWICK_API char *_zdx_gl_full_mbsmbs(gl_locale_t *loc, const char *s, int slen, const char *find,
                                       int flen) TARNWICK_NOEXCEPT;

/* ---- Stream input and output ----
 * 0 or -1. gl_getmb reads one character into buf (room for 4 bytes) through
 * get, storing the bytes read in *count (16 at the end before a byte, 7 at
 * the end inside a character, 1 for no character). gl_putmb writes the
 * character at s (the _zdx_ form reads at most n bytes; n below 0: the
 * longest character) through put, the bytes written in *count (13 when put
 * fails). The terminator is written as shortest-length zero bytes. The FILE
 * forms go through the engine's replaceable stream functions. gl_fgetmbs
 * reads up to and including a newline and terminates: buf, or null with 14
 * (no room in size bytes) or 16 (end before the newline); gl_fgetwcs
 * likewise with size in characters. */
TARNWICK_API int gl_getmb(gl_locale_t *loc, char *buf, gl_getbyte_t get, void *stream,
                          int *count) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_putmb(gl_locale_t *loc, const char *s, gl_putbyte_t put, void *stream,
                          int *count) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_putmb(gl_locale_t *loc, const char *s, int n, gl_putbyte_t put,
                               void *stream, int *count) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_fgetmb(gl_locale_t *loc, char *buf, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_fgetwc(gl_locale_t *loc, gl_wchar_t *wc, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_fputmb(gl_locale_t *loc, const char *s, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_fputwc(gl_locale_t *loc, gl_wchar_t wc, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_fputmbs(gl_locale_t *loc, const char *s, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_fputwcs(gl_locale_t *loc, const gl_wchar_t *ws, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_fgetmbs(gl_locale_t *loc, char *buf, int size,
                              FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_fgetwcs(gl_locale_t *loc, gl_wchar_t *buf, int size,
                                    FILE *stream) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
