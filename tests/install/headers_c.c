/* Every public header, compiled as plain C. */
#include <tarnwick.h>
#include <tarnwick/date.h>
#include <tarnwick/decimal.h>
#include <tarnwick/datetime.h>
#include <tarnwick/value.h>
#include <tarnwick/int8.h>
#include <tarnwick/floattext.h>
#include <tarnwick/money.h>

int tarnwick_headers_compile(void);
int tarnwick_headers_compile(void) { return (int)sizeof(decimal_t) + (int)sizeof(int8val_t); }
