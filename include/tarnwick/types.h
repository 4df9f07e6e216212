/* Value records of the SQL data types as a client holds them, the SQL and
 * host type codes, and the NULL forms of host variables. Records without
 * pointers have fixed sizes; records that hold pointers keep their field
 * order and take the host's sizes. */
#ifndef TARNWICK_TYPES_H
#define TARNWICK_TYPES_H

#include <stdint.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

/* SQL type codes (0..51). */
#define TW_SQL_CHAR 0
#define TW_SQL_SMALLINT 1
#define TW_SQL_INTEGER 2
#define TW_SQL_FLOAT 3
#define TW_SQL_SMALLFLOAT 4
#define TW_SQL_DECIMAL 5
#define TW_SQL_SERIAL 6
#define TW_SQL_DATE 7
#define TW_SQL_MONEY 8
#define TW_SQL_NULL 9
#define TW_SQL_DATETIME 10
#define TW_SQL_BYTE 11
#define TW_SQL_TEXT 12
#define TW_SQL_VARCHAR 13
#define TW_SQL_INTERVAL 14
#define TW_SQL_NCHAR 15
#define TW_SQL_NVARCHAR 16
#define TW_SQL_INT8 17
#define TW_SQL_SERIAL8 18
#define TW_SQL_SET 19
#define TW_SQL_MULTISET 20
#define TW_SQL_LIST 21
#define TW_SQL_ROW 22
#define TW_SQL_COLLECTION 23
#define TW_SQL_UDT_VAR 40
#define TW_SQL_UDT_FIXED 41
#define TW_SQL_REFSER8 42
#define TW_SQL_LVARCHAR 43
#define TW_SQL_SENDRECV 44
#define TW_SQL_BOOLEAN 45

/* Host type codes (100..124). */
#define TW_HOST_CHAR 100
#define TW_HOST_SHORT 101
#define TW_HOST_INT 102
#define TW_HOST_LONG 103
#define TW_HOST_FLOAT 104
#define TW_HOST_DOUBLE 105
#define TW_HOST_DECIMAL 107
#define TW_HOST_FIXCHAR 108
#define TW_HOST_STRING 109
#define TW_HOST_DATE 110
#define TW_HOST_MONEY 111
#define TW_HOST_DATETIME 112
#define TW_HOST_LOCATOR 113
#define TW_HOST_VARCHAR 114
#define TW_HOST_INTERVAL 115
#define TW_HOST_FILE 116
#define TW_HOST_INT8 117
#define TW_HOST_COLLECTION 118
#define TW_HOST_LVARCHAR 119
#define TW_HOST_FIXBIN 120
#define TW_HOST_VARBIN 121
#define TW_HOST_BOOLEAN 122
#define TW_HOST_ROW 123
#define TW_HOST_LVARCHARPTR 124

/* DECIMAL and MONEY: base-100 digits, most significant first. Zero has no
 * digits and exponent -64; sign -1 is NULL. 22 bytes. */
typedef struct decimal_t {
    int16_t exponent;         /* power of 100 */
    int16_t sign;             /* 1 positive, 0 negative, -1 NULL */
    int16_t ndigits;          /* 0..16 */
    unsigned char digits[16]; /* base-100 digits, most significant first */
} decimal_t;

/* INT8: magnitude in two 32-bit halves; sign 0 is NULL. 12 bytes. */
typedef struct int8val_t {
    uint32_t low;
    uint32_t high;
    int16_t sign; /* 1, -1, 0 = NULL */
} int8val_t;

/* DATETIME and INTERVAL: a qualifier and the digits as a decimal_t. */
typedef struct datetime_t {
    int16_t qual; /* digits << 8 | start << 4 | end */
    decimal_t dec;
} datetime_t;

typedef struct interval_t {
    int16_t qual; /* digits << 8 | start << 4 | end */
    decimal_t dec;
} interval_t;

/* The large-object (BYTE, TEXT) locator. Its portable form is 56 bytes,
 * big-endian: two 16-bit fields, seven 32-bit fields, four 16-bit fields,
 * four 32-bit fields, in this order. In memory the same fields stand in the
 * same order; the last four carry the buffer and file-name pointers at the
 * host's width. lc_indicator -1 is the NULL form written by rsetnull;
 * bit TW_LOC_ISNULL of lc_flags is the NULL flag of a typed value. */
#define TW_LOC_ISNULL 0x1
typedef struct blob_locator_t {
    int16_t lc_loctype; /* where the data lives: memory or file */
    int16_t lc_spare;
    int32_t lc_size;      /* bytes of data, -1 unknown */
    int32_t lc_status;    /* status of the last operation */
    int32_t lc_type;      /* SQL type of the data (BYTE or TEXT) */
    int32_t lc_xfercount; /* bytes moved by the last transfer */
    int32_t lc_indicator; /* -1 NULL, 0 a value */
    int32_t lc_mode;      /* open mode of a file-held object */
    int32_t lc_bufsize;   /* size of lc_buffer */
    int16_t lc_flags;     /* TW_LOC_ISNULL and ownership flags */
    int16_t lc_oflags;    /* how a file is to be opened */
    int16_t lc_mflags;    /* how memory is to be handled */
    int16_t lc_reserved;
    char *lc_buffer;     /* the data in memory */
    char *lc_fname;      /* the file that holds the data */
    int32_t lc_fd;       /* descriptor of an open file, -1 none */
    int32_t lc_position; /* offset of the next transfer */
} blob_locator_t;

/* Collection and row descriptor: fields in their stored order, host sizes. */
#define COLL_ISNULL 0x4
#define TW_COLL_MARKER ((int32_t)0xDBDBDBDB)
typedef struct coll_desc_t {
    int32_t cl_marker;      /* TW_COLL_MARKER once initialised */
    int32_t cl_handle;      /* handle carried with the stored form */
    void *cl_curs;          /* head of the list of open cursors */
    int32_t cl_len;         /* bytes in use in the data area */
    int32_t cl_cardinality; /* number of elements */
    int16_t cl_isfixed;     /* 1 when every element is cl_elsize bytes */
    int32_t cl_elsize;
    int32_t cl_flags;      /* COLL_ISNULL and the flags of the collections family */
    void *cl_lastlog;      /* last change-log record */
    void *cl_log;          /* first change-log record */
    char *cl_data;         /* data area */
    int32_t cl_hashvalue;  /* hash of the contents, 0 when not computed */
    int32_t cl_datalen;    /* size of the data area */
    int16_t cl_typed;      /* nonzero: cl_typeinfo is the description to use */
    int32_t cl_typelen;    /* size of the type description */
    void *cl_svr_typeinfo; /* type description received with the value */
    void *cl_typeinfo;     /* type description supplied by the program */
} coll_desc_t;

/* Variable binary and lvarchar pointer host variables. */
#define TW_VB_REALLOC 0x1 /* the library may reallocate vb_data */
#define TW_VB_ISNULL 0x2
typedef struct var_binary_t {
    int16_t vb_flags;
    int32_t vb_size;     /* bytes in use */
    int32_t vb_capacity; /* bytes allocated at vb_data */
    char *vb_data;
} var_binary_t;

/* The host type of each SQL type 0..51; -1 or 0: no host form. */
extern TARNWICK_API const int sqlctype[52];

/* Writes the NULL form of type (SQL or host code) at ptr; returns 0. */
TARNWICK_API int rsetnull(int type, char *ptr) TARNWICK_NOEXCEPT;
/* 1 when the host variable of type at ptr holds NULL, else 0. */
TARNWICK_API int risnull(int type, const char *ptr) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
