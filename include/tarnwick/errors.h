/* Error numbers returned by the library, by layer. Functions return them
 * negative; 0 is success. Texts for them come from the message catalogs. */
#ifndef TARNWICK_ERRORS_H
#define TARNWICK_ERRORS_H

/* General. */
#define TW_E_NOMEM (-406)          /* memory allocation failed */

/* Environment and path status (also left in gerrno). */
#define TW_ENV_NOMEM (-2)          /* memory exhausted, or no thread block */
#define TW_ENV_NOTFOUND (-3)       /* nothing found, or an empty result */
#define TW_ENV_TOOLONG (-4)        /* value longer than the variable's maximum */
#define TW_PATH_NOTHING (-4)       /* nothing to build, or no template */
#define TW_ENV_UNKNOWN (-5)        /* unknown variable name */
#define TW_ENV_EMPTYARG (-6)       /* empty argument, or end of a path list */
#define TW_ENV_NULLARG (-7)        /* missing (NULL) argument */

/* Character-class loading. */
#define TW_E_CLASSLOAD (-1)        /* class tables could not be loaded */
#define TW_E_NLS_CTYPE (-7206)     /* platform rejected the character-class locale */

/* Data-type layer. */
#define TW_E_OVERFLOW (-1200)
#define TW_E_UNDERFLOW (-1201)
#define TW_E_DIVZERO (-1202)
#define TW_E_BADYEAR (-1204)
#define TW_E_BADMONTH (-1205)
#define TW_E_BADDAY (-1206)
#define TW_E_DATERANGE (-1210)
#define TW_E_NOTNUMBER (-1213)

/* INT8, value text, floating-point text and money text. */
#define TW_E_BADFORMAT (-415)      /* bad or unusable format, or nothing formatted */
#define TW_E_FIELDSIZE (-1207)     /* converted text longer than the field */
#define TW_E_SMINT_RANGE (-1214)   /* value does not fit a SMALLINT */
#define TW_E_INT_RANGE (-1215)     /* value does not fit an INTEGER */
#define TW_E_FLT_RANGE (-1222)     /* value outside the SMALLFLOAT range */
#define TW_E_NOTFINITE (-1223)     /* floating value is NaN or infinite */
#define TW_E_NOROOM (-1273)        /* converted text does not fit */
#define TW_E_INT8_OVERFLOW (-1284) /* INT8 magnitude beyond 2^63 - 1 */
#define TW_E_NOLOCALE (-23108)     /* no locale environment and no recorded error */

/* DATE values, masks and the locale time formatter's failures. */
#define TW_E_OUTOFMEM (-1211)     /* out of memory (date format, masks) */
#define TW_E_DATEFMT (-1212)      /* bad DBDATE, no date format, mask without a field */
#define TW_E_DATETEXT (-1218)     /* date text not understood, or left over */
#define TW_E_ERAYEAR (-1236)      /* era year in no era of that name */
#define TW_E_NOERA (-1237)        /* era name missing or unknown */
#define TW_E_TIMEFIELD (-1263)    /* a time or weekday field out of range */
#define TW_E_FMTDIRECTIVE (-1276) /* no format, or an unknown directive */

/* DATETIME and INTERVAL values, text and masks (-1263 is TW_E_TIMEFIELD,
 * -1273 TW_E_NOROOM, -1276 TW_E_FMTDIRECTIVE). */
#define TW_E_DTLEADING (-1261)    /* more digits in the leading field than its precision */
#define TW_E_DTFIELD (-1262)      /* a field or delimiter missing or wrong */
#define TW_E_DTTRAILING (-1264)   /* characters left after the value */
#define TW_E_INVFIT (-1265)       /* INTERVAL value does not fit its leading field */
#define TW_E_QUALMIX (-1266)      /* qualifiers that cannot be combined */
#define TW_E_DTRESULT (-1267)     /* arithmetic gives an invalid date or time */
#define TW_E_BADQUAL (-1268)      /* invalid qualifier */
#define TW_E_FRACTION (-1271)     /* fraction missing its "." or out of range */
#define TW_E_EMPTYTEXT (-1272)    /* empty input text */
#define TW_E_FRACDIGITS (-1275)   /* bad fraction digit count in a format */
#define TW_E_NOMATCH (-1277)      /* text does not match the format */
#define TW_E_KWNOEQUIV (-5853)    /* keyword with no locale-format equivalent */
#define TW_E_KWUNKNOWN (-5854)    /* unknown keyword or unterminated literal */
#define TW_E_KWNOROOM (-5855)     /* no output buffer, or the result does not fit */

/* The GLS environment: locale initialisation, DBNLS mode, CHAR comparison
 * (-1211 is TW_E_OUTOFMEM, -1212 TW_E_DATEFMT, -1218 TW_E_DATETEXT). */
#define TW_E_BADCHAR (-202)         /* invalid character in a compared field */
#define TW_E_NLS_COLLATE (-7204)    /* platform rejected the collation locale */
#define TW_E_NLS_MONETARY (-7207)   /* platform rejected the money locale */
#define TW_E_NLS_NUMERIC (-7208)    /* platform rejected the number locale */
#define TW_E_NLS_TIME (-7209)       /* platform rejected the time locale */
#define TW_E_GLS_LOAD (-23101)      /* locale cannot be loaded, or locale name too long */
#define TW_E_GLS_NOMEM (-23102)     /* memory exhausted in the locale engine */
#define TW_E_GLS_NOCONV (-23104)    /* conversion object file cannot be opened */
#define TW_E_GLS_DBNLS (-23109)     /* a DBNLS category has no value */
#define TW_E_GLS_ENVVAR (-23110)    /* environment-variable processing failed */
#define TW_E_GLS_MIXED (-23115)     /* the locale categories' code sets differ */
#define TW_E_GLS_ASCII (-34394)     /* the client locale does not keep ASCII single-byte */

#endif
