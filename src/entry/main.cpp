// The program: reports the version whatever its arguments.
#include "tarnwick/version.h"

int main(int, char **) {
    return sqprvers(2, "-V", TARNWICK_BANNER);
}
