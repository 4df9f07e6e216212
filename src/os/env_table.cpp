// The defaults table of the configuration variables, the lists of variables
// sent with a connection, and a compile-time name index over the table.
//
// A row's position is its index, and callers pass indices as lookup hints
// (tarnwick/env.h TW_IDX_*), so rows may never move: add a variable only by
// renaming a RESERVED_nnn row. Rows other than those the library reads name
// variables of the server, tools and platform; the library stores and answers
// them but gives them no meaning. RESERVED_nnn rows hold places of variables
// this client does not know (nnn is the index).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "os/env.h"

extern "C" {

// Columns: name, default value (nullptr: none), maximum length in bytes
// (0: no limit). One row per line, its index in the trailing comment.
constexpr env_default_t Qel_DVals[TW_NUM_DVALS + 1] = {
    {"ANSIOWNER", nullptr, 0},                 // 0
    {"BIG_FET_BUF_SIZE", nullptr, 0},          // 1
    {"RESERVED_002", nullptr, 0},              // 2
    {"RESERVED_003", nullptr, 0},              // 3
    {"RESERVED_004", nullptr, 0},              // 4
    {"RESERVED_005", nullptr, 0},              // 5
    {"RESERVED_006", nullptr, 0},              // 6
    {"RESERVED_007", nullptr, 0},              // 7
    {"RESERVED_008", nullptr, 0},              // 8
    {"RESERVED_009", nullptr, 0},              // 9
    {"RESERVED_010", nullptr, 0},              // 10
    {"RESERVED_011", nullptr, 0},              // 11
    {"RESERVED_012", nullptr, 0},              // 12
    {"RESERVED_013", nullptr, 0},              // 13
    {"RESERVED_014", nullptr, 0},              // 14
    {"RESERVED_015", nullptr, 0},              // 15
    {"RESERVED_016", nullptr, 0},              // 16
    {"RESERVED_017", nullptr, 0},              // 17
    {"RESERVED_018", nullptr, 0},              // 18
    {"RESERVED_019", nullptr, 0},              // 19
    {"BLANK_STRINGS_NOT_NULL", nullptr, 0},    // 20
    {"RESERVED_021", nullptr, 0},              // 21
    {"RESERVED_022", nullptr, 0},              // 22
    {"RESERVED_023", nullptr, 0},              // 23
    {"RESERVED_024", nullptr, 0},              // 24
    {"RESERVED_025", nullptr, 0},              // 25
    {"RESERVED_026", nullptr, 0},              // 26
    {"RESERVED_027", nullptr, 0},              // 27
    {"RESERVED_028", nullptr, 0},              // 28
    {"RESERVED_029", nullptr, 0},              // 29
    {"RESERVED_030", nullptr, 0},              // 30
    {"RESERVED_031", nullptr, 0},              // 31
    {"RESERVED_032", nullptr, 0},              // 32
    {"RESERVED_033", nullptr, 0},              // 33
    {"RESERVED_034", nullptr, 0},              // 34
    {"RESERVED_035", nullptr, 0},              // 35
    {"RESERVED_036", nullptr, 0},              // 36
    {"RESERVED_037", nullptr, 0},              // 37
    {"RESERVED_038", nullptr, 0},              // 38
    {"RESERVED_039", nullptr, 0},              // 39
    {"RESERVED_040", nullptr, 0},              // 40
    {"RESERVED_041", nullptr, 0},              // 41
    {"RESERVED_042", nullptr, 0},              // 42
    {"RESERVED_043", nullptr, 0},              // 43
    {"RESERVED_044", nullptr, 0},              // 44
    {"RESERVED_045", nullptr, 0},              // 45
    {"RESERVED_046", nullptr, 0},              // 46
    {"RESERVED_047", nullptr, 0},              // 47
    {"RESERVED_048", nullptr, 0},              // 48
    {"RESERVED_049", nullptr, 0},              // 49
    {"RESERVED_050", nullptr, 0},              // 50
    {"RESERVED_051", nullptr, 0},              // 51
    {"RESERVED_052", nullptr, 0},              // 52
    {"RESERVED_053", nullptr, 0},              // 53
    {"RESERVED_054", nullptr, 0},              // 54
    {"RESERVED_055", nullptr, 0},              // 55
    {"RESERVED_056", nullptr, 0},              // 56
    {"RESERVED_057", nullptr, 0},              // 57
    {"RESERVED_058", nullptr, 0},              // 58
    {"RESERVED_059", nullptr, 0},              // 59
    {"RESERVED_060", nullptr, 0},              // 60
    {"RESERVED_061", nullptr, 0},              // 61
    {"RESERVED_062", nullptr, 0},              // 62
    {"RESERVED_063", nullptr, 0},              // 63
    {"RESERVED_064", nullptr, 0},              // 64
    {"RESERVED_065", nullptr, 0},              // 65
    {"CLIENT_LOCALE", nullptr, 0},             // 66
    {"COLLCHAR", nullptr, 0},                  // 67
    {"COLUMNS", nullptr, 0},                   // 68
    {"CR_LOCKBLOB", nullptr, 0},               // 69
    {"DBALSBC", nullptr, 0},                   // 70
    {"DBANSIWARN", nullptr, 0},                // 71
    {"RESERVED_072", nullptr, 0},              // 72
    {"RESERVED_073", nullptr, 0},              // 73
    {"RESERVED_074", nullptr, 0},              // 74
    {"RESERVED_075", nullptr, 0},              // 75
    {"RESERVED_076", nullptr, 0},              // 76
    {"RESERVED_077", nullptr, 0},              // 77
    {"RESERVED_078", nullptr, 0},              // 78
    {"RESERVED_079", nullptr, 0},              // 79
    {"RESERVED_080", nullptr, 0},              // 80
    {"RESERVED_081", nullptr, 0},              // 81
    {"RESERVED_082", nullptr, 0},              // 82
    {"DBCENTURY", nullptr, 0},                 // 83
    {"DBCONNECT", nullptr, 0},                 // 84
    {"DBCSCONV", nullptr, 0},                  // 85
    {"RESERVED_086", nullptr, 0},              // 86
    {"RESERVED_087", nullptr, 0},              // 87
    {"RESERVED_088", nullptr, 0},              // 88
    {"DBDATE", nullptr, 0},                    // 89
    {"DBDELIMITER", "|", 0},                   // 90
    {"RESERVED_091", nullptr, 0},              // 91
    {"RESERVED_092", nullptr, 0},              // 92
    {"RESERVED_093", nullptr, 0},              // 93
    {"RESERVED_094", nullptr, 0},              // 94
    {"RESERVED_095", nullptr, 0},              // 95
    {"DBLANG", nullptr, 0},                    // 96
    {"DBMAXPROC", nullptr, 0},                 // 97
    {"RESERVED_098", nullptr, 0},              // 98
    {"DBMONEY", nullptr, 0},                   // 99
    {"DBNLS", nullptr, 0},                     // 100
    {"DBPATH", ".", 0},                        // 101
    {"DBPRINT", "lp -s", 0},                   // 102
    {"DBSPACETEMP", nullptr, 0},               // 103
    {"DBTEMP", "/tmp", 0},                     // 104
    {"RESERVED_105", nullptr, 0},              // 105
    {"RESERVED_106", nullptr, 0},              // 106
    {"RESERVED_107", nullptr, 0},              // 107
    {"RESERVED_108", nullptr, 0},              // 108
    {"RESERVED_109", nullptr, 0},              // 109
    {"DBTIME", nullptr, 0},                    // 110
    {"DBTODAY", nullptr, 0},                   // 111
    {"DBUPSPACE", nullptr, 0},                 // 112
    {"RESERVED_113", nullptr, 0},              // 113
    {"DB_LOCALE", nullptr, 0},                 // 114
    {"DC_SESSION_MAX", nullptr, 0},            // 115
    {"DEBUG", nullptr, 0},                     // 116
    {"DEFAULT_ATTACH", nullptr, 0},            // 117
    {"DELIMIDENT", nullptr, 0},                // 118
    {"RESERVED_119", nullptr, 0},              // 119
    {"RESERVED_120", nullptr, 0},              // 120
    {"DHL_RDEFMTDATE", nullptr, 0},            // 121
    {"DUMPCORE", nullptr, 0},                  // 122
    {"DUMPDIR", nullptr, 0},                   // 123
    {"DUMPMEM", nullptr, 0},                   // 124
    {"DUMPSHMEM", nullptr, 0},                 // 125
    {"ENVIGNORE", nullptr, 0},                 // 126
    {"FET_BUF_SIZE", nullptr, 0},              // 127
    {"FORCE_DB_DROP", nullptr, 0},             // 128
    {"GCORE", nullptr, 0},                     // 129
    {"RESERVED_130", nullptr, 0},              // 130
    {"RESERVED_131", nullptr, 0},              // 131
    {"RESERVED_132", nullptr, 0},              // 132
    {"RESERVED_133", nullptr, 0},              // 133
    {"RESERVED_134", nullptr, 0},              // 134
    {"RESERVED_135", nullptr, 0},              // 135
    {"RESERVED_136", nullptr, 0},              // 136
    {"RESERVED_137", nullptr, 0},              // 137
    {"GLS8BITFSYS", nullptr, 0},               // 138
    {"GLSDEBUG", nullptr, 0},                  // 139
    {"GLSLOG", nullptr, 0},                    // 140
    {"GL_ALL", nullptr, 0},                    // 141
    {"GL_DATE", nullptr, 0},                   // 142
    {"GL_DATETIME", nullptr, 0},               // 143
    {"GL_COLLATE", nullptr, 0},                // 144
    {"GL_CTYPE", nullptr, 0},                  // 145
    {"GL_LANG", nullptr, 0},                   // 146
    {"GL_MATCHES", nullptr, 0},                // 147
    {"GL_MESSAGES", nullptr, 0},               // 148
    {"GL_MONETARY", nullptr, 0},               // 149
    {"GL_NUMERIC", nullptr, 0},                // 150
    {"GL_PATH", nullptr, 0},                   // 151
    {"GL_TIME", nullptr, 0},                   // 152
    {"GL_USEGLU", nullptr, 0},                 // 153
    {"HOME", nullptr, 0},                      // 154
    {"ZDX_DEF_TABLE_LOCKMODE", nullptr, 0},    // 155
    {"ZDX_DIRECTIVES", nullptr, 0},            // 156
    {"ZDX_DW_OPT", nullptr, 0},                // 157
    {"ZDX_FLAT_UCSQ", nullptr, 0},             // 158
    {"RESERVED_159", nullptr, 0},              // 159
    {"RESERVED_160", nullptr, 0},              // 160
    {"RESERVED_161", nullptr, 0},              // 161
    {"RESERVED_162", nullptr, 0},              // 162
    {"ZDX_FREE_FD", nullptr, 0},               // 163
    {"ZDX_IMPLICIT_TRANSACTION", nullptr, 0},  // 164
    {"ZDX_LONGID", nullptr, 0},                // 165
    {"RESERVED_166", nullptr, 0},              // 166
    {"RESERVED_167", nullptr, 0},              // 167
    {"RESERVED_168", nullptr, 0},              // 168
    {"RESERVED_169", nullptr, 0},              // 169
    {"RESERVED_170", nullptr, 0},              // 170
    {"ZDX_NOZEROMDY", nullptr, 0},             // 171
    {"ZDX_NO_OROPT", nullptr, 0},              // 172
    {"ZDX_PAD_VARCHAR", nullptr, 0},           // 173
    {"ZDX_UPDDESC", nullptr, 0},               // 174
    {"RESERVED_175", nullptr, 0},              // 175
    {"RESERVED_176", nullptr, 0},              // 176
    {"RESERVED_177", nullptr, 0},              // 177
    {"RESERVED_178", nullptr, 0},              // 178
    {"RESERVED_179", nullptr, 0},              // 179
    {"RESERVED_180", nullptr, 0},              // 180
    {"RESERVED_181", nullptr, 0},              // 181
    {"RESERVED_182", nullptr, 0},              // 182
    {"RESERVED_183", nullptr, 0},              // 183
    {"ZDX_USE_PREC_16", nullptr, 0},           // 184
    {"TARNWICKCONRETRY", nullptr, 0},          // 185
    {"TARNWICKCONTIME", nullptr, 0},           // 186
    {"RESERVED_187", nullptr, 0},              // 187
    {"RESERVED_188", nullptr, 0},              // 188
    {"RESERVED_189", nullptr, 0},              // 189
    {"RESERVED_190", nullptr, 0},              // 190
    {"RESERVED_191", nullptr, 0},              // 191
    {"RESERVED_192", nullptr, 0},              // 192
    {"RESERVED_193", nullptr, 0},              // 193
    {"RESERVED_194", nullptr, 0},              // 194
    {"RESERVED_195", nullptr, 0},              // 195
    {"RESERVED_196", nullptr, 0},              // 196
    {"TARNWICKDIR", "/usr/tarnwick", 256},     // 197
    {"TARNWICKOPCACHE", nullptr, 0},           // 198
    {"TARNWICKSERVER", nullptr, 128},          // 199
    {"TARNWICKSTACKSIZE", nullptr, 0},         // 200
    {"TARNWICKTERM", "termcap", 0},            // 201
    {"RESERVED_202", nullptr, 0},              // 202
    {"RESERVED_203", nullptr, 0},              // 203
    {"RESERVED_204", nullptr, 0},              // 204
    {"RESERVED_205", nullptr, 0},              // 205
    {"RESERVED_206", nullptr, 0},              // 206
    {"RESERVED_207", nullptr, 0},              // 207
    {"RESERVED_208", nullptr, 0},              // 208
    {"RESERVED_209", nullptr, 0},              // 209
    {"RESERVED_210", nullptr, 0},              // 210
    {"RESERVED_211", nullptr, 0},              // 211
    {"RESERVED_212", nullptr, 0},              // 212
    {"RESERVED_213", nullptr, 0},              // 213
    {"RESERVED_214", nullptr, 0},              // 214
    {"RESERVED_215", nullptr, 0},              // 215
    {"RESERVED_216", nullptr, 0},              // 216
    {"RESERVED_217", nullptr, 0},              // 217
    {"RESERVED_218", nullptr, 0},              // 218
    {"RESERVED_219", nullptr, 0},              // 219
    {"RESERVED_220", nullptr, 0},              // 220
    {"RESERVED_221", nullptr, 0},              // 221
    {"LANG", nullptr, 0},                      // 222
    {"LC_ALL", nullptr, 0},                    // 223
    {"RESERVED_224", nullptr, 0},              // 224
    {"LC_COLLATE", nullptr, 0},                // 225
    {"LC_CTYPE", nullptr, 0},                  // 226
    {"LC_MONETARY", nullptr, 0},               // 227
    {"LC_NUMERIC", nullptr, 0},                // 228
    {"LC_TIME", nullptr, 0},                   // 229
    {"LC_MESSAGES", nullptr, 0},               // 230
    {"LD_LIBRARY_PATH", nullptr, 0},           // 231
    {"LIGHT_SCANS", nullptr, 0},               // 232
    {"LINES", nullptr, 0},                     // 233
    {"LKNOTIFY", "yes", 0},                    // 234
    {"LOCKDOWN", "no", 0},                     // 235
    {"LOCKSSFU", nullptr, 0},                  // 236
    {"LOGNAME", nullptr, 0},                   // 237
    {"NODEFDAC", "no", 0},                     // 238
    {"NON_M6_ATTRS_OK", "1", 0},               // 239
    {"NOSHMSG", nullptr, 0},                   // 240
    {"NOSORTINDEX", nullptr, 0},               // 241
    {"NO_KEYFIRST", nullptr, 0},               // 242
    {"NO_KEYSTART", nullptr, 0},               // 243
    {"NO_PREDPROMOTE", nullptr, 0},            // 244
    {"NO_SUBQF", nullptr, 0},                  // 245
    {"OPTCOMPIND", nullptr, 0},                // 246
    {"OPTOFC", nullptr, 0},                    // 247
    {"OPT_GOAL", nullptr, 0},                  // 248
    {"PATH", nullptr, 0},                      // 249
    {"PDQPRIORITY", nullptr, 0},               // 250
    {"PLCONFIG", nullptr, 0},                  // 251
    {"PLOAD_LO_PATH", nullptr, 0},             // 252
    {"PSORT_DBTEMP", nullptr, 0},              // 253
    {"PSORT_NPROCS", nullptr, 0},              // 254
    {"PWD", nullptr, 0},                       // 255
    {"RASHELP", nullptr, 0},                   // 256
    {"RESERVED_257", nullptr, 0},              // 257
    {"RESERVED_258", nullptr, 0},              // 258
    {"RESERVED_259", nullptr, 0},              // 259
    {"RESERVED_260", nullptr, 0},              // 260
    {"RESERVED_261", nullptr, 0},              // 261
    {"RESERVED_262", nullptr, 0},              // 262
    {"RESERVED_263", nullptr, 0},              // 263
    {"RESERVED_264", nullptr, 0},              // 264
    {"RESERVED_265", nullptr, 0},              // 265
    {"RESERVED_266", nullptr, 0},              // 266
    {"RESERVED_267", nullptr, 0},              // 267
    {"RESERVED_268", nullptr, 0},              // 268
    {"RESERVED_269", nullptr, 0},              // 269
    {"RESERVED_270", nullptr, 0},              // 270
    {"RESERVED_271", nullptr, 0},              // 271
    {"RESERVED_272", nullptr, 0},              // 272
    {"RESERVED_273", nullptr, 0},              // 273
    {"RESERVED_274", nullptr, 0},              // 274
    {"RESERVED_275", nullptr, 0},              // 275
    {"RESERVED_276", nullptr, 0},              // 276
    {"RESERVED_277", nullptr, 0},              // 277
    {"RESERVED_278", nullptr, 0},              // 278
    {"RESERVED_279", nullptr, 0},              // 279
    {"RESERVED_280", nullptr, 0},              // 280
    {"RESERVED_281", nullptr, 0},              // 281
    {"RESERVED_282", nullptr, 0},              // 282
    {"RESERVED_283", nullptr, 0},              // 283
    {"SERVER_LOCALE", nullptr, 0},             // 284
    {"SHELL", nullptr, 0},                     // 285
    {"SINGLELEVEL", "no", 0},                  // 286
    {"SKALL", nullptr, 0},                     // 287
    {"SKINHIBIT", nullptr, 0},                 // 288
    {"SKSHOW", nullptr, 0},                    // 289
    {"SLABEL", nullptr, 0},                    // 290
    {"SORTINDEX", nullptr, 0},                 // 291
    {"RESERVED_292", nullptr, 0},              // 292
    {"RESERVED_293", nullptr, 0},              // 293
    {"RESERVED_294", nullptr, 0},              // 294
    {"RESERVED_295", nullptr, 0},              // 295
    {"RESERVED_296", nullptr, 0},              // 296
    {"RESERVED_297", nullptr, 0},              // 297
    {"RESERVED_298", nullptr, 0},              // 298
    {"RESERVED_299", nullptr, 0},              // 299
    {"RESERVED_300", nullptr, 0},              // 300
    {"RESERVED_301", nullptr, 0},              // 301
    {"RESERVED_302", nullptr, 0},              // 302
    {"RESERVED_303", nullptr, 0},              // 303
    {"RESERVED_304", nullptr, 0},              // 304
    {"RESERVED_305", nullptr, 0},              // 305
    {"SQLIDEBUG", nullptr, 0},                 // 306
    {"SQLSTATS", nullptr, 0},                  // 307
    {"SQL_FROM_DBIMPORT", nullptr, 0},         // 308
    {"STMT_CACHE", nullptr, 0},                // 309
    {"STMT_CACHE_DEBUG", nullptr, 0},          // 310
    {"SUBQCACHESZ", "10", 0},                  // 311
    {"TBCONFIG", "tbconfig", 0},               // 312
    {"TERM", "dumb", 0},                       // 313
    {"TERMCAP", "/etc/termcap", 0},            // 314
    {"TMPDIR", nullptr, 0},                    // 315
    {"TRACECUDRARG", nullptr, 0},              // 316
    {"TZ", nullptr, 0},                        // 317
    {"USER", nullptr, 0},                      // 318
    {"RESERVED_319", nullptr, 0},              // 319
    {"RESERVED_320", nullptr, 0},              // 320
    {"RESERVED_321", nullptr, 0},              // 321
    {"RESERVED_322", nullptr, 0},              // 322
    {"RESERVED_323", nullptr, 0},              // 323
    {"RESERVED_324", nullptr, 0},              // 324
    {"RESERVED_325", nullptr, 0},              // 325
    {"RESERVED_326", nullptr, 0},              // 326
    {"RESERVED_327", nullptr, 0},              // 327
    {"RESERVED_328", nullptr, 0},              // 328
    {"RESERVED_329", nullptr, 0},              // 329
    {"RESERVED_330", nullptr, 0},              // 330
    {"RESERVED_331", nullptr, 0},              // 331
    {"RESERVED_332", nullptr, 0},              // 332
    {"RESERVED_333", nullptr, 0},              // 333
    {"USE_DTENV", nullptr, 0},                 // 334
    {"UVIEW_CRTTMP", nullptr, 0},              // 335
    {"W1", nullptr, 0},                        // 336
    {"W2", nullptr, 0},                        // 337
    {"RESERVED_338", nullptr, 0},              // 338
    {"RESERVED_339", nullptr, 0},              // 339
    {"RESERVED_340", nullptr, 0},              // 340
    {nullptr, nullptr, 0},
};

// Counts only the named rows. Qel_DVals has one more element, the row with a null name that
// rows_named requires at position TW_NUM_DVALS, so loops bounded by this count never meet the null
// name.
constexpr int Num_DVals = TW_NUM_DVALS;

// Sent by _oscpevlist after DBPATH.
constexpr const char *const Qel_MVarList[24] = {
    "DBDATE",        "DBMONEY",           "DBALSBC",     "DBCONNECT",      "DBCSCONV",
    "CLIENT_LOCALE", "TARNWICKSTACKSIZE", "DBSPACETEMP", "GL_DATE",        "COLLCHAR",
    "SLABEL",        "SINGLELEVEL",       "LKNOTIFY",    "LOCKDOWN",       "NODEFDAC",
    "DELIMIDENT",    "SKINHIBIT",         "SKALL",       "SKSHOW",         "RASHELP",
    "STMT_CACHE",    "STMT_CACHE_DEBUG",  "ZDX_LONGID",  "ZDX_PAD_VARCHAR"};

// The legacy locale variables; setevloc takes a position in this list.
constexpr const char *const Qel_LVarList[7] = {
    "DB_LOCALE", "DBNLS", "LC_CTYPE", "LC_COLLATE", "LC_NUMERIC", "LC_MONETARY", "LC_TIME"};

// The session list sent by _oscsevlist. The last of its 62 entries names no
// variable: FET_BUF_SIZE, BIG_FET_BUF_SIZE and GL_USEGLU are not sent with a
// session, so the entry stays null and setevlist passes over it.
constexpr const char *const Qel_SVarList[62] = {"DBTIME",
                                                "DBLANG",
                                                "DBMAXPROC",
                                                "DBTEMP",
                                                "DEBUG",
                                                "DUMPCORE",
                                                "DUMPDIR",
                                                "DUMPMEM",
                                                "DUMPSHMEM",
                                                "GCORE",
                                                "ZDX_NOZEROMDY",
                                                "NOSHMSG",
                                                "PSORT_DBTEMP",
                                                "PSORT_NPROCS",
                                                "SHELL",
                                                "TZ",
                                                "W1",
                                                "W2",
                                                "NOSORTINDEX",
                                                "SORTINDEX",
                                                "DBUPSPACE",
                                                "SUBQCACHESZ",
                                                "NO_KEYFIRST",
                                                "NO_KEYSTART",
                                                "NO_PREDPROMOTE",
                                                "NO_SUBQF",
                                                "ZDX_FLAT_UCSQ",
                                                "ANSIOWNER",
                                                "UVIEW_CRTTMP",
                                                "PDQPRIORITY",
                                                "ZDX_DIRECTIVES",
                                                "ZDX_DW_OPT",
                                                "ZDX_NO_OROPT",
                                                "ZDX_UPDDESC",
                                                "OPTCOMPIND",
                                                "OPTOFC",
                                                "TARNWICKCONRETRY",
                                                "TARNWICKCONTIME",
                                                "TARNWICKOPCACHE",
                                                "GL_DATETIME",
                                                "GL_MATCHES",
                                                "SQLSTATS",
                                                "DBCENTURY",
                                                "PLCONFIG",
                                                "DBANSIWARN",
                                                "PATH",
                                                "CR_LOCKBLOB",
                                                "LOCKSSFU",
                                                "LIGHT_SCANS",
                                                "SQL_FROM_DBIMPORT",
                                                "PLOAD_LO_PATH",
                                                "DBTODAY",
                                                "NODEFDAC",
                                                "OPT_GOAL",
                                                "DEFAULT_ATTACH",
                                                "USE_DTENV",
                                                "TRACECUDRARG",
                                                "FORCE_DB_DROP",
                                                "DC_SESSION_MAX",
                                                "ZDX_DEF_TABLE_LOCKMODE",
                                                "ZDX_IMPLICIT_TRANSACTION",
                                                nullptr};

}  // extern "C"

namespace tarnwick::os {
namespace {

// FNV-1a over the name's bytes.
constexpr std::uint32_t hash_name(std::string_view name) {
    // This is the 32-bit FNV offset basis. An empty name keeps this value and would start its
    // probe at slot 2166136261 & 1023 = 453, though rows_named makes sure no row has an empty
    // name.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        // Each byte is widened through unsigned char, so bytes above 127 hash the same whether
        // plain char is signed or not. FNV-1a folds the byte in before multiplying.
        h ^= static_cast<unsigned char>(c);
        // Unsigned arithmetic wraps modulo 2^32, which is defined behaviour and so is also allowed
        // in constant evaluation.
        h *= 16777619u;
    }
    // The full 32-bit value is returned; callers keep only its low ten bits through kSlotMask.
    return h;
}

// Open addressing with linear probing; 1024 slots for 341 rows keeps the
// load factor at a third, so a probe sequence is short. A slot holds a row
// index, or -1 when empty.
constexpr std::size_t kSlots = 1024;
// Masking with slots - 1 replaces a modulo and wraps a probe from slot 1023 back to 0. It equals a
// modulo only because kSlots is a power of two.
constexpr std::size_t kSlotMask = kSlots - 1;
// The first test holds only for a power of two. The second keeps more than half the slots empty
// (1024 > 682), so every probe sequence reaches an empty slot and both probing loops below end.
static_assert((kSlots & kSlotMask) == 0 && kSlots > 2 * TW_NUM_DVALS);

struct NameIndex {
    // int16_t is wide enough because row indices stop at 340. The braces zero every slot, which
    // would read as row 0, so build_index must set the slots to -1 before inserting.
    std::array<std::int16_t, kSlots> rows{};
    // Only build_index sets this flag; the static_assert after kIndex turns a true value into a
    // compile error.
    bool duplicate = false;  // two rows of one name: a lookup could not tell them apart
};

// Called only to initialise kIndex, so it runs in constant evaluation and any table change that
// breaks the index is caught by the compiler.
constexpr NameIndex build_index() {
    NameIndex index;
    // Marks every slot empty. The insert and lookup loops stop at the first slot holding -1.
    for (auto &slot : index.rows) slot = -1;
    // Rows are inserted in order from 0, and the null-name row at TW_NUM_DVALS is left out, since
    // a string_view cannot be built from its null name.
    for (int row = 0; row < TW_NUM_DVALS; ++row) {
        std::string_view name = Qel_DVals[row].name;
        std::size_t slot = hash_name(name) & kSlotMask;
        // Linear probing walks from the hash slot until a free one. Because there are fewer rows
        // than slots, a free slot is always found.
        while (index.rows[slot] >= 0) {
            // A second row with an already inserted name hashes to the same start slot and must
            // walk past the first. Comparing on every occupied slot of its path therefore finds
            // any duplicate: a later DBDATE row would meet the one at 89 at or after their common
            // start slot.
            if (name == Qel_DVals[index.rows[slot]].name) index.duplicate = true;
            // Example: a name whose start slot 1023 is taken moves on to slot (1023 + 1) & 1023 =
            // 0.
            slot = (slot + 1) & kSlotMask;
        }
        // The cast is exact because row is below 341.
        index.rows[slot] = static_cast<std::int16_t>(row);
    }
    return index;
}

// Computed by the compiler and stored as constant data, so lookups need no start-up work and no
// lock, and every thread reads the same index.
constexpr NameIndex kIndex = build_index();
// With a duplicate, lookup_row would always return the lower row, which was inserted first and
// sits earlier in the probe chain, so the build fails instead.
static_assert(!kIndex.duplicate, "every row of the defaults table needs a name of its own");

// Follows the same probe path as build_index, from the name's hash slot onward until it reaches
// either a row of that name or an empty slot. An empty slot means the name has no row and gives
// -1. Being constexpr, it serves both the static_asserts below and run-time callers.
constexpr int lookup_row(std::string_view name) {
    for (std::size_t slot = hash_name(name) & kSlotMask; kIndex.rows[slot] >= 0;
         slot = (slot + 1) & kSlotMask) {
        // Widening back to int is enough here, because the loop condition already stops at -1.
        int row = kIndex.rows[slot];
        // Compares the full text, not the hashes, so two names whose hashes collide are still told
        // apart. The row's name is never null, because only named rows were inserted.
        if (name == Qel_DVals[row].name) return row;
    }
    // Reached at the first empty slot of the chain.
    return -1;
}

// build_index and lookup_row build string_views from the row names, which a null name would make
// invalid. The null name then marks the table's end right after the last counted row.
constexpr bool rows_named() {
    for (int row = 0; row < TW_NUM_DVALS; ++row) {
        // An empty name would be a row no configuration line could set, since split_line never
        // yields an empty name for a stored variable; it is rejected too.
        if (Qel_DVals[row].name == nullptr || Qel_DVals[row].name[0] == '\0') return false;
    }
    // The terminator must sit exactly one row past the counted ones.
    return Qel_DVals[TW_NUM_DVALS].name == nullptr;
}
// Qel_DVals has TW_NUM_DVALS + 1 elements and 342 initialisers. A smaller count would reject the
// initialiser list, and a larger one would leave zeroed rows with null names that fail this check,
// so TW_NUM_DVALS is 341.
static_assert(rows_named(), "341 named rows, then the row with a null name");

// The rows the library reads stand where callers' index hints expect them.
constexpr bool row_is(int row, std::string_view name) {
    // Going through lookup_row rather than reading Qel_DVals[row] also checks that the hash index
    // finds the row. The result is true only when the name's row is exactly row.
    return lookup_row(name) == row;
}
// Each assert pins one TW_IDX_* hint to its row, so moving or renaming a row the library reads
// fails the build. BLANK_STRINGS_NOT_NULL must stay at 20.
static_assert(row_is(TW_IDX_BLANK_STRINGS_NOT_NULL, "BLANK_STRINGS_NOT_NULL"));
// CLIENT_LOCALE at 66 follows the reserved block from 21 to 65, which keeps every later row in
// place.
static_assert(row_is(TW_IDX_CLIENT_LOCALE, "CLIENT_LOCALE"));
static_assert(row_is(TW_IDX_DBCENTURY, "DBCENTURY"));
// TW_IDX_DBDATE is therefore 89, the number in the table's trailing comment.
static_assert(row_is(TW_IDX_DBDATE, "DBDATE"));
static_assert(row_is(TW_IDX_DBLANG, "DBLANG"));
static_assert(row_is(TW_IDX_DBMONEY, "DBMONEY"));
// TW_IDX_DBNLS is 100. is_dbnls_mode and reset_lang_fields pass it to lookup together with the
// name DBNLS.
static_assert(row_is(TW_IDX_DBNLS, "DBNLS"));
static_assert(row_is(TW_IDX_DBTIME, "DBTIME"));
static_assert(row_is(TW_IDX_DBTODAY, "DBTODAY"));
// TW_IDX_DB_LOCALE is 114, the hint fill_connect_list uses when it reads DB_LOCALE outside DBNLS
// mode.
static_assert(row_is(TW_IDX_DB_LOCALE, "DB_LOCALE"));
static_assert(row_is(TW_IDX_DHL_RDEFMTDATE, "DHL_RDEFMTDATE"));
// GLS8BITFSYS sits at 138, right after the reserved block from 130 to 137.
static_assert(row_is(TW_IDX_GLS8BITFSYS, "GLS8BITFSYS"));
static_assert(row_is(TW_IDX_GL_DATE, "GL_DATE"));
static_assert(row_is(TW_IDX_GL_DATETIME, "GL_DATETIME"));
static_assert(row_is(TW_IDX_ZDX_FREE_FD, "ZDX_FREE_FD"));
static_assert(row_is(TW_IDX_ZDX_NOZEROMDY, "ZDX_NOZEROMDY"));
static_assert(row_is(TW_IDX_ZDX_USE_PREC_16, "ZDX_USE_PREC_16"));
// TARNWICKDIR at 197 is the row with the default /usr/tarnwick and the 256-byte limit that gdefenv
// and ggetmaxlenbyname report.
static_assert(row_is(TW_IDX_TARNWICKDIR, "TARNWICKDIR"));
static_assert(row_is(TW_IDX_LANG, "LANG"));
// LC_COLLATE at 225 and LC_CTYPE at 226 are the hints reset_lang_fields passes. LC_ALL at 223 and
// the reserved row 224 stand between LANG and them.
static_assert(row_is(TW_IDX_LC_COLLATE, "LC_COLLATE"));
static_assert(row_is(TW_IDX_LC_CTYPE, "LC_CTYPE"));
static_assert(row_is(TW_IDX_LC_MONETARY, "LC_MONETARY"));
static_assert(row_is(TW_IDX_LC_NUMERIC, "LC_NUMERIC"));
static_assert(row_is(TW_IDX_LC_TIME, "LC_TIME"));
// SERVER_LOCALE sits at 284, right after the reserved block from 257 to 283.
static_assert(row_is(TW_IDX_SERVER_LOCALE, "SERVER_LOCALE"));
static_assert(row_is(TW_IDX_SQLIDEBUG, "SQLIDEBUG"));
// USE_DTENV at 334 is the last pinned row; rows 335 to 340 carry no hint.
static_assert(row_is(TW_IDX_USE_DTENV, "USE_DTENV"));

// Every variable a connection list names has a row, so a configuration file
// can set it.
template <std::size_t N>
constexpr bool all_have_rows(const char *const (&list)[N]) {
    // Null entries are skipped, as append_listed skips them; the last entry of Qel_SVarList is
    // one.
    for (const char *name : list) {
        // Each entry is compared by its text against the table through the same hash index the
        // run-time lookups use.
        if (name != nullptr && lookup_row(name) < 0) return false;
    }
    // Also true for an empty list or one holding only nulls.
    return true;
}
// All three connection lists are checked: the 24 entries of Qel_MVarList, the 7 of Qel_LVarList
// and the 61 named entries of Qel_SVarList. A misspelt entry or a renamed row fails the build.
static_assert(all_have_rows(Qel_MVarList) && all_have_rows(Qel_LVarList) &&
              all_have_rows(Qel_SVarList));

}  // namespace

// The run-time entry to the same index, giving -1 when the name has no row. Callers must guard
// against a null name, as gdefenv and ggetmaxlenbyname do, because a string_view cannot be built
// from one.
int find_default_row(std::string_view name) noexcept {
    return lookup_row(name);
}

// Trusts the index hint only when it is a counted row and, if a name is given, that row carries
// it; otherwise it falls back to the hash lookup by name. ("DBDATE", 89) gives 89 without hashing.
// ("DBDATE", 90) finds DBDELIMITER at 90, falls back and gives 89. (nullptr, 197) gives 197, while
// (nullptr, -1) and ("NOPE", -1) give -1.
int resolve_default_row(const char *name, int index) noexcept {
    // The upper bound excludes the null-name row at TW_NUM_DVALS, so Qel_DVals[index].name is
    // never null when it is compared.
    if (index >= 0 && index < TW_NUM_DVALS &&
        (name == nullptr || std::string_view(name) == Qel_DVals[index].name)) {
        // This is the fast path: no hashing and no probing.
        return index;
    }
    // A null name with an out-of-range hint leaves nothing to search by, so the result is -1, and
    // log_too_long then keeps the maxlen it was given.
    return name == nullptr ? -1 : lookup_row(name);
}

}  // namespace tarnwick::os
