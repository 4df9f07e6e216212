// The variable table and its lookups: loading (defaults, user-defined
// variables, the installation's and the user's configuration files, DBNLS
// mode), setting values, and resolving a name against the process
// environment, the GLS environment's copies and the table.
//
// Process-wide state, owned here: Qel_EVars / Num_EVars (the table), gerrno,
// Qel_UDVars and the converted process values. The table is built under
// load_mutex and published through table_ready; once published, lookups read
// it without a lock. Setting values after the load, gFreeEVars and the
// public lddefenv / ldudefenv are not safe against concurrent lookups.
#include "os/env.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/tcb.h"
#include "glsenv/glsenv.h"
#include "os/paths.h"
#include "tarnwick/tcb.h"

extern "C" {
int gerrno = 0;
env_var_t *Qel_EVars = nullptr;
int Num_EVars = 0;
env_var_t *Qel_SVars = nullptr;  // no second table in this library
int Num_SVars = 0;
const env_default_t *Qel_UDVars = nullptr;
char EnvEmptyVal[1] = {'\0'};
}

namespace tarnwick::os {
namespace {

static_assert(std::atomic_ref<int>::required_alignment <= alignof(int));

// Serialises building, extending and releasing the table.
std::mutex load_mutex;
// Set (release) once Qel_EVars and Num_EVars describe a complete table.
std::atomic<bool> table_ready{false};
// True while this thread runs the load, so re-entrant lookups do not wait on
// the lock they already hold.
thread_local bool loading_here = false;
// True when records 0..TW_NUM_DVALS-1 of Qel_EVars are the defaults rows in
// order, so the compile-time row index locates them.
bool rows_in_place = false;

// Process values converted to the library's code set. A lookup hands out the
// converted text without giving it away, so it is kept here until gFreeEVars,
// once per distinct text.
struct ConvertedValue {
    ConvertedValue *next;
    char *text;
};
std::mutex converted_mutex;
ConvertedValue *converted_values = nullptr;

// Texts handed to putenv. The environment points into them and callers may
// hold what getenv answered, so they are never released; the list keeps them
// reachable. Each entry's text follows it in the same allocation.
struct PutEntry {
    PutEntry *next;
};
std::mutex put_mutex;
PutEntry *put_entries = nullptr;

bool is_dbnls_on(const char *value) noexcept {
    return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "2") == 0);
}

// Releases the table; caller holds load_mutex.
void free_table_locked() noexcept {
    for (int i = 0; i < Num_EVars; ++i) {
        env_var_t &rec = Qel_EVars[i];
        // Names of user-defined records belong to the caller's table.
        if (rec.index != -1) std::free(rec.name);
        if (rec.value != nullptr && rec.value != EnvEmptyVal) std::free(rec.value);
    }
    std::free(Qel_EVars);
    Qel_EVars = nullptr;
    Num_EVars = 0;
    rows_in_place = false;
    table_ready.store(false, std::memory_order_release);
}

// lddefenv with load_mutex held. Without its defaults the library cannot
// work, so a failure here ends the process.
void load_defaults_locked() noexcept {
    if (Qel_EVars != nullptr) free_table_locked();
    auto *table = static_cast<env_var_t *>(std::calloc(TW_NUM_DVALS, sizeof(env_var_t)));
    if (table == nullptr) std::exit(1);
    Qel_EVars = table;
    for (int row = 0; row < TW_NUM_DVALS; ++row) {
        env_var_t &rec = table[row];
        rec.name = ::strdup(Qel_DVals[row].name);
        if (rec.name == nullptr) std::exit(1);
        rec.index = row;
        rec.maxlen = Qel_DVals[row].maxlen;
        Num_EVars = row + 1;
        if (set_value(rec.name, Qel_DVals[row].value, &rec) != EnvStatus::kOk) std::exit(1);
    }
    rows_in_place = true;
}

// ldudefenv with load_mutex held.
EnvStatus load_user_defined_locked() noexcept {
    const env_default_t *rows = Qel_UDVars;
    if (rows == nullptr) return EnvStatus::kOk;
    int added = 0;
    while (rows[added].name != nullptr) ++added;
    if (added == 0) return EnvStatus::kOk;
    auto *table = static_cast<env_var_t *>(
        std::realloc(Qel_EVars, static_cast<std::size_t>(Num_EVars + added) * sizeof(env_var_t)));
    if (table == nullptr) return EnvStatus::kNoMemory;
    Qel_EVars = table;
    int first = Num_EVars;
    for (int i = 0; i < added; ++i) {
        table[first + i] = {const_cast<char *>(rows[i].name), nullptr, -1, rows[i].maxlen};
    }
    Num_EVars = first + added;
    for (int i = 0; i < added; ++i) {
        EnvStatus s = set_value(rows[i].name, rows[i].value, &table[first + i]);
        if (s != EnvStatus::kOk) return s;
    }
    return EnvStatus::kOk;
}

// DBNLS mode: settles the five locale categories in their fixed order.
EnvStatus settle_dbnls_mode(int nlsflags) noexcept {
    bool on = (nlsflags & TW_NLS_DBNLS) != 0 || is_dbnls_on(std::getenv("DBNLS"));
    if (!on) return EnvStatus::kOk;
    const char *lang = lang_value(nlsflags);
    static constexpr struct {
        int bit;
        const char *name;
    } kCategories[] = {{TW_NLS_LC_COLLATE, "LC_COLLATE"},
                       {TW_NLS_LC_CTYPE, "LC_CTYPE"},
                       {TW_NLS_LC_MONETARY, "LC_MONETARY"},
                       {TW_NLS_LC_NUMERIC, "LC_NUMERIC"},
                       {TW_NLS_LC_TIME, "LC_TIME"}};
    for (const auto &c : kCategories) {
        EnvStatus s = settle_nls_category(nlsflags, c.bit, c.name, lang);
        if (s != EnvStatus::kOk) return s;
    }
    return EnvStatus::kOk;
}

// Reads one configuration file at dir/name; a path that cannot be built
// counts as memory exhaustion.
EnvStatus load_file_at(const char *dir, const char *name, env_ignore_t *ignore, int *nlsflags) {
    PathText path = build_path(dir, name, nullptr);
    if (path.text == nullptr) return EnvStatus::kNoMemory;
    int line = 0;
    EnvStatus s = load_config_file(path.text, ignore, &line, nlsflags);
    std::free(path.text);
    return s;
}

// The whole load with load_mutex held: defaults, user-defined variables,
// ENVIGNORE, the installation's file, the user's file, DBNLS mode.
EnvStatus load_locked() noexcept {
    env_ignore_t ignore{};
    if (init_ignore_list(&ignore) != EnvStatus::kOk) return EnvStatus::kNoMemory;
    load_defaults_locked();
    EnvStatus result = load_user_defined_locked();
    if (result == EnvStatus::kOk) result = add_ignored_from_env(&ignore);
    if (result == EnvStatus::kOk) {
        int nlsflags = 0;
        // An empty TARNWICKDIR would make the path relative to the working
        // directory; it counts as unset.
        const char *dir = std::getenv("TARNWICKDIR");
        if (dir == nullptr || dir[0] == '\0') dir = "/usr/tarnwick";
        EnvStatus s = load_file_at(dir, "etc/tarnwick.rc", &ignore, &nlsflags);
        // An over-long value ends only that file; anything else ends the load.
        if (s != EnvStatus::kOk && s != EnvStatus::kTooLong) {
            result = EnvStatus::kNoMemory;
        } else {
            // Without an account entry there is no user's file to read.
            PathText home = home_path();
            s = EnvStatus::kOk;
            if (home.text != nullptr && home.text[0] != '\0') {
                s = load_file_at(home.text, ".tarnwick", &ignore, &nlsflags);
            }
            std::free(home.text);
            result =
                (s == EnvStatus::kOk || s == EnvStatus::kTooLong) ? settle_dbnls_mode(nlsflags) : s;
        }
    }
    free_ignore_list(&ignore);
    return result;
}

bool has_high_byte(const char *text) noexcept {
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        if (*p > 0x7F) return true;
    }
    return false;
}

// Keeps a converted text (taking it over) and answers the kept copy; null
// when it cannot be kept.
char *keep_converted(char *text) noexcept {
    std::lock_guard<std::mutex> lock(converted_mutex);
    for (ConvertedValue *v = converted_values; v != nullptr; v = v->next) {
        if (std::strcmp(v->text, text) == 0) {
            std::free(text);
            return v->text;
        }
    }
    auto *node = static_cast<ConvertedValue *>(std::malloc(sizeof(ConvertedValue)));
    if (node == nullptr) {
        std::free(text);
        return nullptr;
    }
    *node = {converted_values, text};
    converted_values = node;
    return text;
}

void free_converted() noexcept {
    std::lock_guard<std::mutex> lock(converted_mutex);
    while (converted_values != nullptr) {
        ConvertedValue *next = converted_values->next;
        std::free(converted_values->text);
        std::free(converted_values);
        converted_values = next;
    }
}

// A process value longer than its row's maximum: logged, and the lookup
// answers null with kTooLong.
bool reject_too_long(const char *name, int index, const char *value) noexcept {
    int row = resolve_default_row(name, index);
    if (row < 0) return false;
    int maxlen = Qel_DVals[row].maxlen;
    if (maxlen <= 0 || std::strlen(value) <= static_cast<std::size_t>(maxlen)) return false;
    log_too_long(nullptr, name, row, maxlen, nullptr, 0, to_int(EnvStatus::kTooLong));
    set_gerrno(EnvStatus::kTooLong);
    return true;
}

// Linear search with search_evar's rule: a record with a null name ends it.
env_var_t *scan_records(const char *name, env_var_t *table, int from, int count) noexcept {
    for (int i = from; i < count; ++i) {
        if (table[i].name == nullptr) return nullptr;
        if (std::strcmp(table[i].name, name) == 0) return &table[i];
    }
    return nullptr;
}

}  // namespace

void set_gerrno(EnvStatus s) noexcept {
    std::atomic_ref<int>(gerrno).store(to_int(s), std::memory_order_relaxed);
}

EnvStatus read_env() noexcept {
    // The thread's block must exist. The first CheckOsInit of a thread
    // answers null when the client locale cannot be initialised, although
    // the block then exists: the variables do not depend on the locale.
    if (CheckOsInit() == nullptr && base::current_ostcb() == nullptr) return EnvStatus::kNoMemory;
    if (table_ready.load(std::memory_order_acquire) || loading_here) return EnvStatus::kOk;
    std::lock_guard<std::mutex> lock(load_mutex);
    // Another thread may have finished the load while this one waited.
    if (Qel_EVars != nullptr) return EnvStatus::kOk;
    loading_here = true;
    EnvStatus s = load_locked();
    loading_here = false;
    // The table exists even when a later step failed; the next load call
    // then answers kOk, as for any existing table.
    table_ready.store(Qel_EVars != nullptr, std::memory_order_release);
    return s;
}

EnvStatus load_defaults() noexcept {
    std::lock_guard<std::mutex> lock(load_mutex);
    load_defaults_locked();
    table_ready.store(true, std::memory_order_release);
    return EnvStatus::kOk;
}

EnvStatus load_user_defined() noexcept {
    std::lock_guard<std::mutex> lock(load_mutex);
    EnvStatus s = load_user_defined_locked();
    table_ready.store(Qel_EVars != nullptr, std::memory_order_release);
    return s;
}

void free_env() noexcept {
    {
        std::lock_guard<std::mutex> lock(load_mutex);
        free_table_locked();
    }
    free_converted();
}

env_var_t *find_record(const char *name, env_var_t *table, int count) noexcept {
    if (name == nullptr || table == nullptr || count <= 0) return nullptr;
    if (table == Qel_EVars && count == Num_EVars && rows_in_place) {
        int row = find_default_row(name);
        if (row >= 0) {
            const env_var_t &rec = table[row];
            if (rec.index == row && rec.name != nullptr && std::strcmp(rec.name, name) == 0) {
                return &table[row];
            }
            return scan_records(name, table, 0, count);  // the record was changed in place
        }
        // Not a row name: only the user-defined records can hold it.
        return scan_records(name, table, TW_NUM_DVALS, count);
    }
    return scan_records(name, table, 0, count);
}

env_var_t *find_record_hinted(int index, const char *name, env_var_t *table, int count) noexcept {
    if (table == nullptr || index < 0 || index >= count) return nullptr;
    const env_var_t &rec = table[index];
    // The hint only saves the search: a record of another name never answers.
    if (rec.name != nullptr && rec.index == index && name != nullptr &&
        std::strcmp(rec.name, name) == 0) {
        return &table[index];
    }
    return find_record(name, table, count);
}

EnvStatus set_value(const char *name, const char *value, env_var_t *record) noexcept {
    if (name == nullptr) return EnvStatus::kNullName;
    if (record == nullptr) {
        if (Num_SVars > 0) record = find_record(name, Qel_SVars, Num_SVars);
        if (record == nullptr) record = find_record(name, Qel_EVars, Num_EVars);
        if (record == nullptr) return EnvStatus::kUnknown;
    }
    if (value != nullptr && record->maxlen > 0 &&
        std::strlen(value) > static_cast<std::size_t>(record->maxlen)) {
        return EnvStatus::kTooLong;
    }
    char *next;
    if (value == nullptr) {
        next = nullptr;
    } else if (value[0] == '\0' || record->maxlen == -1) {
        next = EnvEmptyVal;
    } else {
        if (record->value != nullptr && std::strcmp(record->value, value) == 0) {
            return EnvStatus::kOk;
        }
        next = ::strdup(value);
        // The old value stays in place when the copy fails.
        if (next == nullptr) return EnvStatus::kNoMemory;
    }
    if (record->value == next) return EnvStatus::kOk;
    if (record->value != nullptr && record->value != EnvEmptyVal) std::free(record->value);
    record->value = next;
    return EnvStatus::kOk;
}

char *lookup(const char *name, int index) noexcept {
    set_gerrno(EnvStatus::kOk);
    // The name is checked before the platform's getenv sees it.
    if (name == nullptr) {
        set_gerrno(EnvStatus::kNullName);
        return nullptr;
    }
    if (char *value = std::getenv(name)) {
        return reject_too_long(name, index, value) ? nullptr : value;
    }
    if (char *value = ggetglsenv(name)) return value;
    // The process environment was just asked; the table answers.
    return lookup_table_after_env(name, index, false);
}

char *lookup_table(const char *name, int index) noexcept {
    return lookup_table_after_env(name, index, true);
}

char *lookup_table_after_env(const char *name, int index, bool ask_process_env) noexcept {
    set_gerrno(EnvStatus::kOk);
    if (!table_ready.load(std::memory_order_acquire)) {
        EnvStatus s = read_env();
        if (s != EnvStatus::kOk) {
            set_gerrno(s);
            return nullptr;
        }
        // The load's own calls may have left a status behind.
        set_gerrno(EnvStatus::kOk);
    }
    if (name == nullptr) {
        set_gerrno(EnvStatus::kNullName);
        return nullptr;
    }
    if (char *value = ask_process_env ? std::getenv(name) : nullptr) {
        if (has_high_byte(value) && glsenv::has_input_converter()) {
            // When the conversion fails the raw value is used.
            if (char *converted = glsenv::convert_input(value)) {
                if (char *kept = keep_converted(converted)) value = kept;
            }
        }
        return reject_too_long(name, index, value) ? nullptr : value;
    }
    // A hint outside the table cannot name a record: the name decides.
    env_var_t *rec = (index < 0 || index >= Num_EVars)
                         ? find_record(name, Qel_EVars, Num_EVars)
                         : find_record_hinted(index, name, Qel_EVars, Num_EVars);
    if (rec == nullptr) {
        set_gerrno(EnvStatus::kUnknown);
        return nullptr;
    }
    return rec->value;
}

char *lookup_oledb(const char *name) noexcept {
    set_gerrno(EnvStatus::kOk);
    if (name == nullptr) {
        set_gerrno(EnvStatus::kNullName);
        return nullptr;
    }
    if (char *value = std::getenv(name)) return value;
    if (char *value = ggetglsenv(name)) return value;
    EnvStatus s = read_env();
    set_gerrno(s);
    return nullptr;
}

char *nls_process_value(const char *name, int *empty) noexcept {
    if (empty != nullptr) *empty = 0;
    if (name == nullptr) return nullptr;
    char *value = std::getenv(name);
    if (value == nullptr) return nullptr;
    if (value[0] == '\0') {
        if (empty != nullptr) *empty = 1;
        return nullptr;
    }
    return value;
}

char *lang_value(int nlsflags) noexcept {
    char *value = std::getenv("LANG");
    if (value != nullptr && value[0] != '\0') return value;
    if ((nlsflags & TW_NLS_LANG) == 0) return nullptr;
    env_var_t *rec = find_record_hinted(TW_IDX_LANG, "LANG", Qel_EVars, Num_EVars);
    return rec != nullptr ? rec->value : nullptr;
}

EnvStatus settle_nls_category(int nlsflags, int bit, const char *name, const char *lang) noexcept {
    if (name == nullptr) return EnvStatus::kNullName;
    int empty = 0;
    const char *process_value = nls_process_value(name, &empty);
    const char *result = nullptr;
    if (process_value == nullptr && (nlsflags & bit) != 0) {
        // A configuration file set the category: its value stands.
        env_var_t *rec = find_record(name, Qel_EVars, Num_EVars);
        if (rec != nullptr && rec->value != nullptr && rec->value[0] != '\0') result = rec->value;
    }
    if (result == nullptr) {
        // A non-empty process value still wins at lookup time.
        result = lang != nullptr ? lang : "en_US.819";
        EnvStatus s = set_value(name, result, nullptr);
        if (s != EnvStatus::kOk) return s;
    }
    return empty != 0 ? put_env(name, result) : EnvStatus::kOk;
}

EnvStatus put_env(const char *name, const char *value) noexcept {
    if (name == nullptr) return EnvStatus::kNullName;
    std::size_t name_len = std::strlen(name);
    std::size_t value_len = value != nullptr ? std::strlen(value) : 0;
    auto *entry = static_cast<PutEntry *>(std::malloc(sizeof(PutEntry) + name_len + value_len + 2));
    if (entry == nullptr) return EnvStatus::kNoMemory;
    char *text = reinterpret_cast<char *>(entry + 1);
    std::memcpy(text, name, name_len);
    text[name_len] = '=';
    if (value_len > 0) std::memcpy(text + name_len + 1, value, value_len);
    text[name_len + 1 + value_len] = '\0';
    std::lock_guard<std::mutex> lock(put_mutex);
    // putenv keeps the text itself as the environment entry.
    if (::putenv(text) != 0) {
        std::free(entry);
        return EnvStatus::kNoMemory;
    }
    entry->next = put_entries;
    put_entries = entry;
    return EnvStatus::kOk;
}

}  // namespace tarnwick::os
