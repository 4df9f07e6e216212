// The display settings of floating values.
#include "tarnwick/value.h"

extern "C" {

TARNWICK_API int dbfltprec = 16;
TARNWICK_API int dbsmfltprec = -1;

}  // extern "C"
