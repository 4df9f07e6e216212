/* Byte, string and packed-form primitives, and the library's character-class
 * tables. Where a function takes a source and a destination, the source comes
 * first. Packed INTEGER is big-endian; SMALLINT, SMALLFLOAT and FLOAT are in
 * host order, with network variants that carry big-endian IEEE images. */
#ifndef TARNWICK_PRIMITIVES_H
#define TARNWICK_PRIMITIVES_H

#include <stdint.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

/* Character-class flag bits of _qxctype. */
#define TW_CT_UPPER 0x01
#define TW_CT_LOWER 0x02
#define TW_CT_DIGIT 0x04
#define TW_CT_SPACE 0x08
#define TW_CT_PUNCT 0x10
#define TW_CT_CNTRL 0x20
#define TW_CT_XDIGIT 0x40
#define TW_CT_BLANK 0x80

/* _qxctype[c + 1] holds the flags of byte c; index 0 is end-of-file (-1).
 * The case maps are indexed by the byte value; index 256 holds 0. */
extern TARNWICK_API unsigned char _qxctype[258];
extern TARNWICK_API unsigned char _qx2lowmap[257];
extern TARNWICK_API unsigned char _qx2upmap[257];

/* Eight 0xFF bytes: the NULL image of SMALLFLOAT (first four) and FLOAT. */
extern TARNWICK_API const unsigned char fltnull[8];

/* Strings. */
TARNWICK_API char *stcat(const char *src, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API char *stcopy(const char *src, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API int stleng(const char *s) TARNWICK_NOEXCEPT;
TARNWICK_API int stnleng(const char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API char *stchr(const char *s, int c) TARNWICK_NOEXCEPT;
TARNWICK_API int stcmpr(const char *a, const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int stcmpri(const char *a, const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int cmprstr(const char *a, const char *b, int n) TARNWICK_NOEXCEPT;
TARNWICK_API uint32_t isatol(const char *s) TARNWICK_NOEXCEPT;

/* Bytes. */
TARNWICK_API void bycopy(const char *src, char *dst, int n) TARNWICK_NOEXCEPT;
TARNWICK_API void bylcopy(const char *src, char *dst, int n) TARNWICK_NOEXCEPT;
TARNWICK_API void byfill(char *dst, int n, int c) TARNWICK_NOEXCEPT;
TARNWICK_API int bycmpr(const char *a, const char *b, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int charcmp(const char *a, int alen, const char *b, int blen) TARNWICK_NOEXCEPT;
TARNWICK_API int byleng(const char *p, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_byleng(const char *p, int n) TARNWICK_NOEXCEPT;
TARNWICK_API void _sttrmrt(char *s, int n) TARNWICK_NOEXCEPT;
TARNWICK_API int _gIsRangeFilled(const char *p, int n, int c) TARNWICK_NOEXCEPT;
/* Atomically stores 1 in flag[1] of a two-word flag record. */
TARNWICK_API void setwait(int16_t *flag) TARNWICK_NOEXCEPT;

/* Packed forms. */
TARNWICK_API void ldchar(const char *src, int len, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API void stchar(const char *src, char *dst, int width) TARNWICK_NOEXCEPT;
TARNWICK_API void ldvarchar(const char *src, int maxlen, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API void stvarchar(const char *src, char *dst, int width) TARNWICK_NOEXCEPT;
TARNWICK_API void stshort(int value, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API int32_t ldlong(const char *src) TARNWICK_NOEXCEPT;
TARNWICK_API void stlong(int32_t value, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API double ldfloat(const char *src) TARNWICK_NOEXCEPT;
TARNWICK_API void stfloat(double value, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API double lddbl(const char *src) TARNWICK_NOEXCEPT;
TARNWICK_API void stdbl(double value, char *dst) TARNWICK_NOEXCEPT;
TARNWICK_API double network_ldfloat(const char *src, int flag) TARNWICK_NOEXCEPT;
TARNWICK_API void network_stfloat(double value, char *dst, int flag) TARNWICK_NOEXCEPT;
TARNWICK_API double network_lddbl(const char *src, int flag) TARNWICK_NOEXCEPT;
TARNWICK_API void network_stdbl(double value, char *dst, int flag) TARNWICK_NOEXCEPT;
TARNWICK_API double ldfltnull(const char *src, int16_t *ind) TARNWICK_NOEXCEPT;
TARNWICK_API double network_ldfltnull(const char *src, int16_t *ind, int flag) TARNWICK_NOEXCEPT;
TARNWICK_API void stfltnull(double value, char *dst, int isnull) TARNWICK_NOEXCEPT;
TARNWICK_API void network_stfltnull(double value, char *dst, int isnull,
                                    int flag) TARNWICK_NOEXCEPT;
TARNWICK_API double lddblnull(const char *src, int16_t *ind) TARNWICK_NOEXCEPT;
TARNWICK_API double network_lddblnull(const char *src, int16_t *ind, int flag) TARNWICK_NOEXCEPT;
TARNWICK_API void stdblnull(double value, char *dst, int isnull) TARNWICK_NOEXCEPT;
TARNWICK_API void network_stdblnull(double value, char *dst, int isnull,
                                    int flag) TARNWICK_NOEXCEPT;

/* Character-class loading. */
TARNWICK_API int rldctype(void) TARNWICK_NOEXCEPT;
TARNWICK_API int rldnlsctype(const char *locale) TARNWICK_NOEXCEPT;
TARNWICK_API int ldctypearr(void) TARNWICK_NOEXCEPT;
TARNWICK_API void rld8bitarr(void) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
