/* A C11 client of the installed library: calls a few functions of each
 * family through the public headers and prints "ok" when all agree. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tarnwick.h>

static int failures;

static void check(int cond, const char *what) {
    if (!cond) {
        printf("FAILED: %s\n", what);
        failures++;
    }
}

int main(void) {
    char buf[16];
    check(stcmpr("abc", "abd") == -1, "stcmpr");
    check(stcmpri("ABC", "abc") == 0, "stcmpri");
    stlong(0x01020304, buf);
    check(buf[0] == 1 && buf[3] == 4 && ldlong(buf) == 0x01020304, "stlong/ldlong");
    check(byleng("ab  ", 4) == 2, "byleng");

    decimal_t d;
    memset(&d, 0, sizeof d);
    check(rsetnull(TW_SQL_DECIMAL, (char *)&d) == 0 && risnull(TW_SQL_DECIMAL, (char *)&d) == 1,
          "rsetnull/risnull");
    set_toerrno(-1213);
    check(get_toerrno() == -1213, "toerrno");

    const char *dbpath = ggetenv("DBPATH");
    check(dbpath != NULL && strcmp(dbpath, ".") == 0 && gerrno == 0, "ggetenv default");
    check(ggetenv(NULL) == NULL && gerrno == TW_ENV_NULLARG, "ggetenv(NULL)");

    char *path = gbldpath("/usr/tarnwick", "etc/tarnwick.rc", NULL);
    check(path != NULL && strcmp(path, "/usr/tarnwick/etc/tarnwick.rc") == 0, "gbldpath");
    free(path);

    if (failures == 0) printf("ok\n");
    return failures != 0;
}
