// C entry points of environment resolution (tarnwick/env.h): thin wrappers
// over tarnwick::os. Lookups leave their status in gerrno; the other
// functions return it.
#include <cstdarg>
#include <cstdio>

#include "os/env.h"

using tarnwick::os::to_int;

extern "C" {

// ---- Lookups ----

char *ggetenv(const char *name) noexcept {
    // Passes -1 where idx_ggetenv passes a caller's index. getsesenv below forwards exactly the
    // same call and differs only in its exported name.
    return tarnwick::os::lookup(name, -1);
}

char *getsesenv(const char *name) noexcept {
    return tarnwick::os::lookup(name, -1);
}

// index is handed through unchanged. It can be a TW_IDX_* constant, whose row env_table.cpp checks
// at compile time.
char *idx_ggetenv(const char *name, int index) noexcept {
    return tarnwick::os::lookup(name, index);
}

// Has the same shape as ggetenv but forwards to lookup_table instead of lookup.
char *ggetenv2(const char *name) noexcept {
    return tarnwick::os::lookup_table(name, -1);
}

char *idx_ggetenv2(const char *name, int index) noexcept {
    return tarnwick::os::lookup_table(name, index);
}

char *ggetenv_oledb(const char *name) noexcept {
    return tarnwick::os::lookup_oledb(name);
}

// Returns -1 for a null name or a name without a row. On success *value points into the constant
// defaults table, so callers must not write through it. It is null for rows without a default:
// DBDELIMITER gives "|", ANSIOWNER gives null. A null value pointer only tests that the row
// exists.
int gdefenv(const char *name, char **value) noexcept {
    int row = name != nullptr ? tarnwick::os::find_default_row(name) : -1;
    if (row < 0) return -1;
    if (value != nullptr) *value = const_cast<char *>(Qel_DVals[row].value);
    return 0;
}

// Returns -1 for a null or unknown name. Otherwise it returns the table's maxlen column, where 0
// means no limit: TARNWICKDIR gives 256 and DBPATH gives 0.
int ggetmaxlenbyname(const char *name) noexcept {
    int row = name != nullptr ? tarnwick::os::find_default_row(name) : -1;
    return row < 0 ? -1 : Qel_DVals[row].maxlen;
}

env_var_t *search_evar(const char *name, env_var_t *table, int count) noexcept {
    return tarnwick::os::find_record(name, table, count);
}

env_var_t *search_evar_enum(int index, const char *name, env_var_t *table, int count) noexcept {
    return tarnwick::os::find_record_hinted(index, name, table, count);
}

// ---- Loading and setting ----

int greadenv(void) noexcept {
    return to_int(tarnwick::os::read_env());
}

int lddefenv(void) noexcept {
    return to_int(tarnwick::os::load_defaults());
}

int ldudefenv(void) noexcept {
    return to_int(tarnwick::os::load_user_defined());
}

// Only the pointer is kept, not a copy, so the table must stay valid for as long as anything reads
// Qel_UDVars.
void gsetudenv(const env_default_t *table) noexcept {
    Qel_UDVars = table;
}

int ignoreenv(env_ignore_t *list) noexcept {
    return to_int(tarnwick::os::add_ignored_from_env(list));
}

int ldcffile(const char *path, env_ignore_t *ignore, int *line, int *nlsflags) noexcept {
    return to_int(tarnwick::os::load_config_file(path, ignore, line, nlsflags));
}

// Unlike the loaders, this returns the reader's int unchanged: 1 for a line in *buffer, 0 at end
// of file, and a negative status for null arguments or no memory.
int _ggetcfline(FILE *stream, char **buffer, int *size, int *line) noexcept {
    return tarnwick::os::read_config_line(stream, buffer, size, line);
}

int ginsenv(const char *name, const char *value, env_var_t *record) noexcept {
    return to_int(tarnwick::os::set_value(name, value, record));
}

int gnlsenv(int nlsflags, int bit, const char *name, const char *lang) noexcept {
    return to_int(tarnwick::os::settle_nls_category(nlsflags, bit, name, lang));
}

char *glangevar(int nlsflags) noexcept {
    return tarnwick::os::lang_value(nlsflags);
}

char *gnlsevar(const char *name, int *empty) noexcept {
    return tarnwick::os::nls_process_value(name, empty);
}

int gputenv(const char *name, const char *value) noexcept {
    return to_int(tarnwick::os::put_env(name, value));
}

// Identical to gputenv: both forward to put_env.
int gfeputenv(const char *name, const char *value) noexcept {
    return to_int(tarnwick::os::put_env(name, value));
}

void gFreeEVars(void) noexcept {
    tarnwick::os::free_env();
}

int OS_setlang(const char *category, const char *value) noexcept {
    return tarnwick::os::set_lang_field(category, value);
}

int OS_resetlang(int check) noexcept {
    return tarnwick::os::reset_lang_fields(check);
}

char *OS_getlangvar(const char *category) noexcept {
    return tarnwick::os::lang_field(category);
}

// Reads only the first byte of lc_ctype. set_lang_field and reset_lang_fields store a null or
// empty value as the empty text, which reports 0.
int OS_IsDbEnvSet(void) noexcept {
    return Qel_DBVars.lc_ctype[0] != '\0' ? 1 : 0;
}

void _os_clr_env(void) noexcept {
    tarnwick::os::clear_process_env();
}

// ---- Connection variable lists ----

int _oscpevlist(env_varlist_t *list, const char *dbpath) noexcept {
    return tarnwick::os::fill_connect_list(list, dbpath);
}

int _oscsevlist(env_varlist_t *list) noexcept {
    return tarnwick::os::fill_session_list(list);
}

int setevlist(const char **names, char **values, const char *const *list, int listlen,
              int *count) noexcept {
    return tarnwick::os::append_listed(names, values, list, listlen, count);
}

int setevloc(const char **names, char **values, int *count, const char *value,
             int position) noexcept {
    return tarnwick::os::append_locale_var(names, values, count, value, position);
}

void _osfreevlist(env_varlist_t *list) noexcept {
    tarnwick::os::free_var_list(list);
}

// ---- Logging ----

void zdx_log_error(FILE *stream, const char *format, ...) noexcept {
    // An empty format prints nothing, not even the newline. Every other call ends its text with a
    // newline and a flush, so each of log_too_long's three calls gives one line.
    if (format == nullptr || format[0] == '\0') return;
    // A null stream means standard error. load_config_file passes null, so its warnings go there.
    FILE *out = stream != nullptr ? stream : stderr;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputs("\n", out);
    std::fflush(out);
}

void zdx_log_envvar_error_fp(FILE *stream, const char *name, int index, int maxlen,
                             const char *fname, int line, int status) noexcept {
    tarnwick::os::log_too_long(stream, name, index, maxlen, fname, line, status);
}

// Gives the same warning as the _fp form, but always on standard error.
void zdx_log_envvar_error_mt_log(const char *name, int index, int maxlen, const char *fname,
                                 int line, int status) noexcept {
    tarnwick::os::log_too_long(stderr, name, index, maxlen, fname, line, status);
}

}  // extern "C"
