/* The tarnwick client runtime: every public family. */
#ifndef TARNWICK_H
#define TARNWICK_H

#include "tarnwick/errors.h"
#include "tarnwick/version.h"
#include "tarnwick/primitives.h"
#include "tarnwick/types.h"
#include "tarnwick/tcb.h"
#include "tarnwick/env.h"
#include "tarnwick/ospath.h"
#include "tarnwick/gls_names.h"
#include "tarnwick/gls_util.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_mb.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/gls_time.h"
#include "tarnwick/gls_fmt.h"
#include "tarnwick/gls_coll.h"
#include "tarnwick/date.h"
#include "tarnwick/decimal.h"
#include "tarnwick/datetime.h"
#include "tarnwick/value.h"
#include "tarnwick/int8.h"
#include "tarnwick/floattext.h"
#include "tarnwick/money.h"

#endif
