// Internal interface of environment resolution: the defaults table and its
// name index, the variable table (Qel_EVars) with its load, the
// configuration-file reader, the legacy NLS fields and the connection
// variable lists. The C entry points in env_api.cpp are thin wrappers.
//
// Vocabulary: a "row" is a line of the constant defaults table Qel_DVals, its
// position the row's index; a "record" is an env_var_t of the loaded table.
// After a load, record i is the record of row i for every row, and the
// records of user-defined variables (index -1) follow the rows.
#pragma once

#include <cstdio>
#include <string_view>

#include "tarnwick/env.h"
#include "tarnwick/errors.h"

namespace tarnwick::os {

// Status of the environment layer; the values are the library's numbers and
// the values left in gerrno.
enum class EnvStatus : int {
    kOk = 0,
    kNoMemory = TW_ENV_NOMEM,   // memory exhausted, or no operating-system block
    kTooLong = TW_ENV_TOOLONG,  // a value longer than its variable's maximum
    kUnknown = TW_ENV_UNKNOWN,  // no variable of that name
    kNullName = TW_ENV_NULLARG  // a NULL name
};

constexpr int to_int(EnvStatus s) {
    return static_cast<int>(s);
}

// gerrno is process-wide; stores are relaxed atomics so two threads looking
// variables up at once do not race on it.
void set_gerrno(EnvStatus s) noexcept;

// ---- Defaults table (env_table.cpp) ----

// The row named name, or -1. O(1) on average: an open-addressing index built
// at compile time.
int find_default_row(std::string_view name) noexcept;
// The row of name, with index as a hint: the hint is taken when that row is
// named name (or when name is null); otherwise the name is looked up. A hint
// never selects a row of another name. -1 when nothing matches.
int resolve_default_row(const char *name, int index) noexcept;

// ---- Variable table (env.cpp) ----

// greadenv: builds the table once per process. Two threads making the first
// call together build it once; a call made by the loading thread itself (the
// load may reach code that looks variables up) answers kOk at once and sees
// the partly built table.
[[nodiscard]] EnvStatus read_env() noexcept;
// lddefenv, ldudefenv: rebuild or extend the table under the load lock.
[[nodiscard]] EnvStatus load_defaults() noexcept;
[[nodiscard]] EnvStatus load_user_defined() noexcept;
// gFreeEVars: releases the table (and converted process values); the next
// lookup loads it again. Not safe against concurrent lookups.
void free_env() noexcept;

// search_evar: the record named name, or null; a record with a null name ends
// the search. On the loaded table this is a hashed lookup.
env_var_t *find_record(const char *name, env_var_t *table, int count) noexcept;
// search_evar_enum: null when index is outside 0..count-1; the record at
// index when it is named name and holds that index; else find_record.
env_var_t *find_record_hinted(int index, const char *name, env_var_t *table, int count) noexcept;

// ginsenv: sets the value of record (or of the variable named name when
// record is null). A null value unsets; an empty value, or any value of a
// variable whose maximum length is -1, becomes EnvEmptyVal.
[[nodiscard]] EnvStatus set_value(const char *name, const char *value, env_var_t *record) noexcept;

// idx_ggetenv: process environment (length-checked), then the GLS
// environment's copies, then lookup_table.
char *lookup(const char *name, int index) noexcept;
// idx_ggetenv2: loads the table when needed; process environment (converted
// to the library's code set, length-checked), then the table.
char *lookup_table(const char *name, int index) noexcept;
// lookup_table; ask_process_env is false for a caller that has just found
// no process value.
char *lookup_table_after_env(const char *name, int index, bool ask_process_env) noexcept;
// ggetenv_oledb: process environment, then the GLS environment's copies;
// otherwise loads the table and answers null.
char *lookup_oledb(const char *name) noexcept;

// ---- Configuration files (env_config.cpp) ----

// _ggetcfline: 1 with the next variable line in *buffer (NUL-terminated, no
// newline), 0 at the end of the stream, -2 when the buffer cannot grow, -7
// for a null stream, buffer or size. *line counts every line read.
int read_config_line(std::FILE *stream, char **buffer, int *size, int *line) noexcept;
// ldcffile: reads one configuration file into the table. A file that cannot
// be opened is not there: kOk. Stops at the first failure other than an
// unknown name; an over-long value is logged and ends the file (kTooLong).
[[nodiscard]] EnvStatus load_config_file(const char *path, env_ignore_t *ignore, int *line,
                                         int *nlsflags) noexcept;
// ignoreenv: adds the non-empty colon-separated names of ENVIGNORE.
[[nodiscard]] EnvStatus add_ignored_from_env(env_ignore_t *list) noexcept;
// An empty ignore list with room for 16 names, and its release.
[[nodiscard]] EnvStatus init_ignore_list(env_ignore_t *list) noexcept;
void free_ignore_list(env_ignore_t *list) noexcept;

// ---- DBNLS mode and the process environment (env.cpp) ----

// gnlsenv, glangevar, gnlsevar: see tarnwick/env.h and their definitions.
[[nodiscard]] EnvStatus settle_nls_category(int nlsflags, int bit, const char *name,
                                            const char *lang) noexcept;
char *lang_value(int nlsflags) noexcept;
char *nls_process_value(const char *name, int *empty) noexcept;
// gputenv, gfeputenv: puts "name=value" into the process environment; the
// text stays allocated, as the platform's putenv keeps it.
[[nodiscard]] EnvStatus put_env(const char *name, const char *value) noexcept;

// ---- Legacy NLS fields (env_legacy.cpp) ----

int set_lang_field(const char *category, const char *value) noexcept;
int reset_lang_fields(int check) noexcept;
char *lang_field(const char *category) noexcept;
void clear_process_env() noexcept;

// ---- Connection variable lists (env_lists.cpp) ----

int fill_connect_list(env_varlist_t *list, const char *dbpath) noexcept;
int fill_session_list(env_varlist_t *list) noexcept;
int append_listed(const char **names, char **values, const char *const *list, int listlen,
                  int *count) noexcept;
int append_locale_var(const char **names, char **values, int *count, const char *value,
                      int position) noexcept;
void free_var_list(env_varlist_t *list) noexcept;

// ---- Warnings (env_log.cpp) ----

// The over-long warning: "WARNING: ", the variable line and, when fname is
// given, the file line, each a line of its own on stream (standard error when
// null). maxlen below 1 is taken from the variable's row.
void log_too_long(std::FILE *stream, const char *name, int index, int maxlen, const char *fname,
                  int line, int status) noexcept;

}  // namespace tarnwick::os
