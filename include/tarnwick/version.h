/* The version report of the program entry. */
#ifndef TARNWICK_VERSION_H
#define TARNWICK_VERSION_H

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

/* The banner, with its two trailing blanks. */
#define TARNWICK_BANNER "ORV Tarnwick ZAVE Version 2.81, ORV Tarnwick-ESQL Version 9.53.UC1  "

/* With argc 2 and argument "-V" or "-v": writes banner and a newline to
 * descriptor 1 and ends the process with status 0. Otherwise returns 0 and
 * writes nothing. */
TARNWICK_API int sqprvers(int argc, const char *argument, const char *banner) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
