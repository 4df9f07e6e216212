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

#endif
