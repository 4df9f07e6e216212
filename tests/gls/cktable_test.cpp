// Character-keyed tables: building and lookup (prefix keys, one-byte and
// four-byte tables), the exact text the writer produces, round trips of
// random tables through both text forms against a std::map oracle, the
// reader's answers to malformed text, and allocation failures injected
// through the engine's external functions.
#include "gls/cktable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/gls_util.h"

namespace {

using namespace tarnwick::gls;

// Lets unique_ptr release tables through free_cktable, so each table handed back by create or read
// is freed on every test path.
struct TableDeleter {
    void operator()(CkTable *t) const { free_cktable(t); }
};
using Table = std::unique_ptr<CkTable, TableDeleter>;

using Bytes = std::string;  // keys and items as byte strings

// Views a byte string as the unsigned pointer the table functions take. It is valid only while s
// stays alive and unchanged.
const unsigned char *u(const Bytes &s) {
    return reinterpret_cast<const unsigned char *>(s.data());
}

// Builds a two-byte item by letting set_item_u16 lay out v, so no test depends on the byte order
// itself.
Bytes hex16(std::uint16_t v) {
    Bytes item(2, '\0');
    set_item_u16(reinterpret_cast<unsigned char *>(item.data()), v);
    return item;
}

// Creates a table with flags 0. An empty default is passed as null, not as a pointer to zero
// bytes. A failed create is recorded, but a Table holding whatever pointer came back is still
// returned.
Table make(std::size_t item_size, int longest, int shortest, const Bytes &def = {}) {
    CkTable *t = nullptr;
    EXPECT_EQ(create_cktable(item_size, longest, shortest, 0, def.empty() ? nullptr : u(def), &t),
              kGlOk);
    return Table(t);
}

// An ASSERT inside a void helper only leaves the helper, so the calling test keeps running after a
// failed insert.
void insert(CkTable &t, const Bytes &key, const Bytes &item) {
    ASSERT_EQ(item.size(), t.item_size);
    ASSERT_EQ(insert_key(t, u(key), key.size(), u(item)), kGlOk);
}

// Every key and its item, through for_each_key.
std::map<Bytes, Bytes> keys_of(const CkTable &t) {
    std::map<Bytes, Bytes> keys;
    // State reaches the callback through its void pointer: the output map, how many item bytes to
    // copy, and the previous key for the order check.
    struct Ctx {
        std::map<Bytes, Bytes> *keys;
        std::size_t item_size;
        Bytes last;
        bool ordered = true;
    } ctx{&keys, t.item_size, {}};
    for_each_key(
        t,
        [](void *c, const unsigned char *key, std::size_t len, const unsigned char *item) {
            auto *w = static_cast<Ctx *>(c);
            Bytes k(reinterpret_cast<const char *>(key), len);
            // The first key has nothing to compare with. After that, each key must be strictly
            // greater than the last, so a repeated key also counts as out of order.
            if (!w->keys->empty() && !(w->last < k)) w->ordered = false;
            w->last = k;
            (*w->keys)[k] = Bytes(reinterpret_cast<const char *>(item), w->item_size);
            // Returning true tells for_each_key to keep visiting.
            return true;
        },
        &ctx);
    EXPECT_TRUE(ctx.ordered) << "keys not visited in increasing order";
    return keys;
}

// Writes into an in-memory buffer. A failure is recorded, and whatever the buffer holds is still
// returned.
std::string write(const CkTable &t, const CkItemFormat &format, bool compressed) {
    CkTextOut out;
    EXPECT_EQ(write_cktable(t, format, compressed, out), kGlOk);
    return std::string(out.data(), out.size());
}

GlError read(const std::string &text, std::size_t item_size, const CkItemFormat &format,
             Table *table, int limit = kCkFileKeyLimit) {
    CkTextIn in(text.data(), text.size());
    // A non-null sentinel, so the check below sees whether a failing read clears its out pointer.
    CkTable *t = reinterpret_cast<CkTable *>(1);  // must be cleared on failure
    const GlError e = read_cktable(in, item_size, format, limit, &t);
    if (e != kGlOk) {
        EXPECT_EQ(t, nullptr);
    }
    // On failure t is expected to be null, which leaves the Table empty.
    table->reset(t);
    return e;
}

Bytes item_at(const CkTable &t, const unsigned char *item) {
    return item == nullptr ? Bytes("<none>")
                           : Bytes(reinterpret_cast<const char *>(item), t.item_size);
}

// ---- Building and lookup ------------------------------------------------------------

TEST(CkTable, PrefixKeysAreBothEndAndChild) {
    Table t = make(2, 3, 1);
    insert(*t, "A", hex16(1));
    insert(*t, "AB", hex16(2));
    insert(*t, "ABC", hex16(3));
    insert(*t, "B", hex16(4));
    // Inserting an existing key overwrites its item, so later lookups of "AB" see 5.
    insert(*t, "AB", hex16(5));  // replaces

    // "A" is a key and also starts longer keys, so its root flag carries both bits. "B" starts
    // nothing longer, so it only ends.
    EXPECT_EQ(t->root.flags['A'], kCkChild | kCkEnds);
    EXPECT_EQ(t->root.flags['B'], kCkEnds);

    struct {
        Bytes key;
        Bytes item;  // "<none>" when no key
    } exact[] = {{"A", hex16(1)},  {"AB", hex16(5)},  {"ABC", hex16(3)},  {"B", hex16(4)},
                 {"AC", "<none>"}, {"ABD", "<none>"}, {"ABCD", "<none>"}, {"BA", "<none>"},
                 {"", "<none>"},   {"C", "<none>"}};
    for (const auto &c : exact) {
        // find_key needs the whole input to be a key, so "AC", "ABCD" and the empty input all
        // miss.
        EXPECT_EQ(item_at(*t, find_key(*t, u(c.key), c.key.size())), c.item) << c.key;
    }

    // match_prefix returns the longest key at the start of the input. It sets truncated when the
    // input ran out while a longer key could still follow.
    struct {
        Bytes input;
        std::size_t length;
        Bytes item;
        bool truncated;
    } prefix[] = {
        {"A", 1, hex16(1), true},      // "A" is a key but could go on
        {"AX", 1, hex16(1), false},    // falls back to the shorter key
        {"AB", 2, hex16(5), true},     //
        {"ABX", 2, hex16(5), false},   //
        {"ABC", 3, hex16(3), false},   // a leaf: nothing longer exists
        {"ABCD", 3, hex16(3), false},  //
        {"BA", 1, hex16(4), false},    //
        {"C", 0, "<none>", false},     // no character
        {"", 0, "<none>", true},       // nothing to walk
    };
    for (const auto &c : prefix) {
        const CkMatch m = match_prefix(*t, u(c.input), c.input.size());
        EXPECT_EQ(m.length, c.length) << c.input;
        EXPECT_EQ(item_at(*t, m.item), c.item) << c.input;
        EXPECT_EQ(m.truncated, c.truncated) << c.input;
    }

    // A lead byte without a complete key: incomplete, not invalid.
    Table mb = make(2, 2, 1);
    // Only the two-byte key exists, so its lead byte alone matches no key.
    insert(*mb, "\x81\x40", hex16(9));
    const CkMatch m = match_prefix(*mb, u("\x81"), 1);
    EXPECT_EQ(m.item, nullptr);
    // truncated tells the caller that more bytes could complete a key, which differs from an input
    // that can never match.
    EXPECT_TRUE(m.truncated);
}

TEST(CkTable, RejectsBadArguments) {
    struct {
        std::size_t item_size;
        int longest, shortest, flags;
    } bad[] = {{0, 1, 1, 0}, {kCkMaxItemSize + 1, 1, 1, 0}, {2, 0, 0, 0}, {2, 2, 0, 0},
               {2, 1, 2, 0}, {2, kCkKeyLimit + 1, 1, 0},    {2, 1, 1, -1}};
    // Each row breaks one rule: item size zero or above the maximum, longest zero, shortest zero,
    // shortest above longest, longest past kCkKeyLimit, or negative flags. Every rejection must
    // also set the out pointer to null.
    for (const auto &c : bad) {
        CkTable *t = reinterpret_cast<CkTable *>(1);
        EXPECT_EQ(create_cktable(c.item_size, c.longest, c.shortest, c.flags, nullptr, &t),
                  kGlBadArgument)
            << c.item_size << " " << c.longest << " " << c.shortest << " " << c.flags;
        EXPECT_EQ(t, nullptr);
    }

    Table t = make(2, 2, 1);
    insert(*t, "ab", hex16(7));
    // The text written before and after the failed inserts shows they changed nothing.
    const std::string before = write(*t, kCkHex16Items, false);
    // Three bytes exceed this table's longest key of 2.
    EXPECT_EQ(insert_key(*t, u("abc"), 3, u(hex16(1))), kGlKeyTooLong);
    // A zero length is rejected even though the buffer holds a byte.
    EXPECT_EQ(insert_key(*t, u("a"), 0, u(hex16(1))), kGlBadArgument);
    EXPECT_EQ(write(*t, kCkHex16Items, false), before);
}

TEST(CkTable, ItemsOfOddSizeStayApart) {
    // Five-byte items sit in eight-byte slots; neighbours and the default
    // must not bleed into each other, down to four-byte keys.
    const Bytes def("\x10\x11\x12\x13\x14", 5);
    // With a longest key of 4, and all keys sharing their first two bytes, lookups go through
    // nodes several levels deep.
    Table t = make(5, 4, 1, def);
    std::map<Bytes, Bytes> oracle;
    // Steps of 3 give 86 keys (b = 0, 3, …, 255). The item's third byte, b ^ 0x55, differs for
    // each key, so any overlap between slots would show.
    for (int b = 0; b < 256; b += 3) {
        const Bytes key{'\xee', '\x01', static_cast<char>(b), static_cast<char>(255 - b)};
        const Bytes item{static_cast<char>(b), '\xff', static_cast<char>(b ^ 0x55), '\x00', '\x7f'};
        insert(*t, key, item);
        oracle[key] = item;
    }
    EXPECT_EQ(keys_of(*t), oracle);
    // A root byte without a key still yields the default item.
    EXPECT_EQ(item_at(*t, root_item(*t, 0x20)), def);
    const Bytes other{'\xee', '\x01', '\x01', '\x00'};
    // A third byte of 1 is not a multiple of 3, so this key was never inserted.
    EXPECT_EQ(find_key(*t, u(other), 4), nullptr);
}

// ---- Writer: exact text -----------------------------------------------------------

// Runs: 41-44 share one flag (a repeated run), but their items are 1,2,2,2
// (three equal items stay literal); 61-66 repeat both; the two children have
// equal arrays, written once in the compressed form. Default items and zero
// flags are not written.
Table sample_table() {
    // Keys have one or two bytes, and the default item is zero.
    Table t = make(2, 2, 1);
    insert(*t, "A", hex16(1));
    for (const char *k : {"B", "C", "D"}) insert(*t, k, hex16(2));
    for (char c = 'a'; c <= 'f'; ++c) insert(*t, Bytes(1, c), hex16(7));
    // Two lead bytes, each followed by the same two second bytes with the same item, give the two
    // children identical arrays.
    for (const char *k : {"\x81\x40", "\x81\x41", "\x82\x40", "\x82\x41"}) {
        insert(*t, k, hex16(0x1234));
    }
    return t;
}

// Expected text pieces: root flag runs, root data runs, child flag runs and child data runs. Each
// piece ends with the terminator line that the reader rejects if any digit in it is set.
constexpr char kRootRuns[] =
    "4100100404\n"
    "6100100604\n"
    "810020010101\n"
    "0000000\n";
constexpr char kRootData[] =
    "410040010001000200020002\n"
    "610010060007\n"
    "0000000\n";
constexpr char kChildRuns[] =
    "400020010404\n"
    "0000000\n";
constexpr char kChildData[] =
    "4000200112341234\n"
    "0000000\n";

TEST(CkTableText, WritesExactText) {
    Table t = sample_table();
    // In the plain form each child is written in full after the root, so the same child text
    // appears twice.
    const std::string child = std::string("1 1\n") + kChildRuns + kChildData;
    // The header carries longest, shortest, a flags field and the default item. Each node then
    // gives its has-flags and has-data counts before its runs.
    EXPECT_EQ(write(*t, kCkHex16Items, false),
              std::string("2 1 0 0000\n1 1\n") + kRootRuns + kRootData + child + child);
    // The compressed form writes each distinct flag array once, then each distinct data array,
    // then one line per node pointing at those arrays. Both children point at the same pair here.
    EXPECT_EQ(write(*t, kCkHex16Items, true), std::string("2 1 4 0000\n2 2\n") + kRootRuns +
                                                  kChildRuns + kRootData + kChildData +
                                                  "1 1 0 0\n1 1 1 1\n1 1 1 1\n");

    // An empty table, and a default item that is not zero.
    Table empty = make(2, 4, 2, hex16(0xfffd));
    // With no keys, only the header and an empty root are written. The nonzero default appears in
    // the header.
    EXPECT_EQ(write(*empty, kCkHex16Items, false), "4 2 0 fffd\n0 0\n");
    EXPECT_EQ(write(*empty, kCkHex16Items, true), "4 2 4 fffd\n0 0\n0 0 0 0\n");
}

TEST(CkTableText, OneByteTableWritesEveryFlagAsEnd) {
    Table t = make(2, 1, 1, hex16(0x0020));
    insert(*t, "a", hex16(0x0102));
    insert(*t, "b", hex16(0x0102));
    const std::string text = write(*t, kCkHex16Items, false);
    EXPECT_EQ(text, "1 1 0 0020\n1 1\n0000110004\n0000000\n6100200101020102\n0000000\n");
    for (bool compressed : {false, true}) {
        Table back;
        ASSERT_EQ(read(write(*t, kCkHex16Items, compressed), 2, kCkHex16Items, &back), kGlOk);
        // Even though every byte reads back as a key, same_cktable must still report the two
        // tables as the same.
        EXPECT_TRUE(same_cktable(*t, *back));
        const auto keys = keys_of(*back);  // every byte is a key now
        ASSERT_EQ(keys.size(), 256u);
        for (const auto &[key, item] : keys) {
            // Bytes that were never inserted carry the default 0x0020.
            EXPECT_EQ(item, key == "a" || key == "b" ? hex16(0x0102) : hex16(0x0020));
            EXPECT_EQ(item_at(*back, root_item(*back, static_cast<unsigned char>(key[0]))), item);
        }
    }
    // The rule needs the shortest key to be 1 too.
    Table two = make(2, 2, 2);
    insert(*two, "ab", hex16(1));
    // With shortest 2, the run that marks every byte as an end is not written.
    EXPECT_EQ(write(*two, kCkHex16Items, false).find("00001100"), std::string::npos);
}

// ---- Round trips ----------------------------------------------------------------------

struct RandomTable {
    // Owns the table. The oracle holds the same keys and items in a plain map.
    Table table;
    std::map<Bytes, Bytes> oracle;
    int base;  // keys use the bytes base .. base + span - 1
    int span;
};

// Keys from a few small byte ranges, so that prefixes and shared lead bytes
// occur; items from a small set, so that repeated runs occur.
RandomTable random_table(std::mt19937 &rng, const CkItemFormat &format, std::size_t item_size) {
    // Picks a value in 0..n-1, so n must be positive.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // longest is 1..4 and shortest is 1..longest, so shortest never exceeds longest.
    const int longest = 1 + pick(4);
    const int shortest = 1 + pick(longest);
    std::vector<Bytes> items;
    // At least one item is always made, so items[0] exists for the default.
    for (int i = 0; i < 1 + pick(6); ++i) {
        Bytes item(item_size, '\0');
        // The format is recognised by the address of the object, not by its contents.
        if (&format == &kCkHex16Items) {
            item = hex16(static_cast<std::uint16_t>(rng()));
        } else {
            // For conversion items, the low three bits of byte 0 give how many following bytes are
            // set. n stays below item_size, so that length always fits the item. For example, with
            // item size 5 and n = 3, bytes 1 to 3 are random and byte 4 stays zero.
            const std::size_t n = static_cast<std::size_t>(pick(static_cast<int>(item_size)));
            item[0] = static_cast<char>((rng() & 0xF8) | n);
            for (std::size_t k = 1; k <= n; ++k) item[k] = static_cast<char>(rng());
        }
        items.push_back(item);
    }
    const Bytes def = items[0];
    CkTable *t = nullptr;
    // One table in three gets flags 0x12, which both text forms must carry through unchanged.
    EXPECT_EQ(create_cktable(item_size, longest, shortest, pick(3) == 0 ? 0x12 : 0, u(def), &t),
              kGlOk);
    // base is 0..199 and span is 1..40, so key bytes stay within 0..238.
    RandomTable r{Table(t), {}, pick(200), 1 + pick(40)};
    // One table in three gets fewer than 8 inserts, which leaves it sparse or empty.
    const int count = pick(3) == 0 ? pick(8) : pick(600);
    for (int i = 0; i < count; ++i) {
        // Key lengths are 1..longest. A repeated key overwrites its item, just as map assignment
        // does in the oracle.
        Bytes key(static_cast<std::size_t>(1 + pick(longest)), '\0');
        for (char &c : key) c = static_cast<char>(r.base + pick(r.span));
        const Bytes &item = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
        EXPECT_EQ(insert_key(*r.table, u(key), key.size(), u(item)), kGlOk);
        r.oracle[key] = item;
    }
    return r;
}

// The longest oracle key that starts the input.
std::size_t oracle_prefix(const std::map<Bytes, Bytes> &oracle, const Bytes &input, int longest) {
    // Tries lengths from min(input size, longest) down to 1. For input "ABX" with keys "A" and
    // "AB" and longest 3, it checks "ABX", then "AB", and returns 2.
    for (std::size_t n = std::min(input.size(), static_cast<std::size_t>(longest)); n > 0; --n) {
        if (oracle.count(input.substr(0, n)) != 0) return n;
    }
    return 0;
}

TEST(CkTableText, RandomTablesRoundTripThroughBothForms) {
    struct Case {
        const CkItemFormat *format;
        std::size_t item_size;
    } cases[] = {{&kCkHex16Items, 2},
                 {&kCkConversionItems, 2},
                 {&kCkConversionItems, 3},
                 {&kCkConversionItems, 5}};
    // A fixed seed makes every round reproducible.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 60; ++round) {
        // Rounds cycle through the four format and size cases, 15 rounds each.
        const Case &c = cases[round % std::size(cases)];
        SCOPED_TRACE("round " + std::to_string(round));
        RandomTable r = random_table(rng, *c.format, c.item_size);
        const CkTable &t = *r.table;
        // One-byte tables read back with every byte as a key, so their key sets are not compared
        // with the oracle.
        const bool one_byte = t.longest_key == 1 && t.shortest_key == 1;
        EXPECT_EQ(keys_of(t), r.oracle);

        // Inputs: random bytes of the key range, and keys cut short or
        // followed by more bytes.
        for (int i = 0; i < 200; ++i) {
            Bytes input(rng() % 6, '\0');
            // Input bytes are drawn from base..base+40, which can go past the key range, so misses
            // occur.
            for (char &ch : input) ch = static_cast<char>(r.base + static_cast<int>(rng() % 41));
            if (!r.oracle.empty() && rng() % 2 == 0) {
                auto it = r.oracle.begin();
                std::advance(it, rng() % r.oracle.size());
                // Half the time the input is an existing key, sometimes without its last byte,
                // followed by up to two more bytes.
                input = it->first.substr(0, it->first.size() - rng() % 2) + input.substr(0, 2);
            }
            const CkMatch m = match_prefix(t, u(input), input.size());
            const std::size_t want = oracle_prefix(r.oracle, input, t.longest_key);
            // ASSERT stops this round at the first wrong length, since checking the item would
            // then mean nothing.
            ASSERT_EQ(m.length, want) << i;
            if (want > 0) {
                EXPECT_EQ(item_at(t, m.item), r.oracle[input.substr(0, want)]);
            }
        }

        for (bool compressed : {false, true}) {
            const std::string text = write(t, *c.format, compressed);
            Table back;
            ASSERT_EQ(read(text, c.item_size, *c.format, &back), kGlOk) << text;
            EXPECT_TRUE(same_cktable(t, *back));
            // Reading the compressed form adds kCkCompressed to the flags. Otherwise the flags
            // come back exactly as written.
            EXPECT_EQ(back->flags, t.flags | (compressed ? kCkCompressed : 0));
            if (!one_byte) {
                EXPECT_EQ(keys_of(*back), r.oracle);
            }
            // Writing the read table again must give identical text in the same form. The other
            // form must match what the original table writes.
            EXPECT_EQ(write(*back, *c.format, compressed), text);
            EXPECT_EQ(write(*back, *c.format, !compressed), write(t, *c.format, !compressed));
        }
    }
}

TEST(CkTableText, InsertIntoSharedArraysCopiesThem) {
    // Read compressed, the two children share their flag and data arrays;
    // a change to one child must leave the other alone.
    Table t = sample_table();
    Table back;
    ASSERT_EQ(read(write(*t, kCkHex16Items, true), 2, kCkHex16Items, &back), kGlOk);
    // The arrays are compared by pointer: after reading, both children hold the very same data
    // array.
    ASSERT_EQ(back->root.children[0x81]->data, back->root.children[0x82]->data);
    // Overwrites an existing key under 0x81. The next insert adds a new key there.
    insert(*back, "\x81\x40", hex16(0x5555));
    insert(*back, "\x81\x50", hex16(0x6666));
    // The 0x82 child keeps its old item and gains no key, so the inserts must have copied the
    // shared arrays before changing them.
    EXPECT_EQ(item_at(*back, find_key(*back, u("\x82\x40"), 2)), hex16(0x1234));
    EXPECT_EQ(find_key(*back, u("\x82\x50"), 2), nullptr);
    EXPECT_EQ(item_at(*back, find_key(*back, u("\x81\x40"), 2)), hex16(0x5555));
    EXPECT_EQ(item_at(*back, find_key(*back, u("\x81\x41"), 2)), hex16(0x1234));
    EXPECT_EQ(item_at(*back, find_key(*back, u("\x81\x50"), 2)), hex16(0x6666));
}

// ---- Reader ------------------------------------------------------------------------

TEST(CkTableText, ReadsHandWrittenTextAndLeavesTheStreamAfterIt) {
    // Upper-case hex, blank lines and extra spaces between numbers are fine;
    // the stream stands right after the table for the next reader.
    const std::string good =
        "2  1 0 0000\n\n1 1\n4100100105\n0000000\n"
        "41002001ABCD00ef\n0000000\n"
        "1 1\n6100100104\n0000000\n610010011234\n0000000\n"
        "42 rest";
    // fmemopen needs a writable buffer, so the text is copied first.
    std::string copy = good;
    std::FILE *stream = fmemopen(copy.data(), copy.size(), "r");
    ASSERT_NE(stream, nullptr);
    CkTable *raw = nullptr;
    ASSERT_EQ(read_cktable(stream, 2, kCkHex16Items, kCkFileKeyLimit, &raw), kGlOk);
    Table t(raw);
    char rest[16] = {};
    ASSERT_NE(std::fgets(rest, sizeof rest, stream), nullptr);
    // The reader stopped right after the last terminator's digits and left its newline unread.
    EXPECT_STREQ(rest, "\n");
    ASSERT_NE(std::fgets(rest, sizeof rest, stream), nullptr);
    EXPECT_STREQ(rest, "42 rest");
    std::fclose(stream);
    EXPECT_EQ(keys_of(*t), (std::map<Bytes, Bytes>{{"A", hex16(0xabcd)}, {"Aa", hex16(0x1234)}}));
    EXPECT_EQ(item_at(*t, root_item(*t, 'B')), hex16(0x00ef));  // data without a key

    // A table ending in a node line hands its lookahead back too.
    std::string empty = "1 1 0 0000\n0 0\n7";
    stream = fmemopen(empty.data(), empty.size(), "r");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(read_cktable(stream, 2, kCkHex16Items, kCkFileKeyLimit, &raw), kGlOk);
    free_cktable(raw);
    // Only the digits of the node line were consumed, so the newline after them and the '7' are
    // still unread.
    EXPECT_EQ(std::fgetc(stream), '\n');
    EXPECT_EQ(std::fgetc(stream), '7');
    std::fclose(stream);

    // So does a table read from memory: the next reader of the same text
    // (the second table of a conversion file) starts right after it.
    const std::string in_memory = "1 1 0 0000\n0 0x";
    CkTextIn text(in_memory.data(), in_memory.size());
    ASSERT_EQ(read_cktable(text, 2, kCkHex16Items, kCkFileKeyLimit, &raw), kGlOk);
    free_cktable(raw);
    // Reading stopped right after "0 0", so 'x' is the next character.
    EXPECT_EQ(text.get(), 'x');
}

TEST(CkTableText, RejectsMalformedText) {
    const std::string h2 = "2 1 0 0000\n";                // header of a two-byte table
    const std::string flags_a = "4100100104\n0000000\n";  // root: "A" is a key
    struct Case {
        const char *name;
        std::string text;
        GlError error;
        // With these defaults, most cases use two-byte hex items.
        const CkItemFormat *format = &kCkHex16Items;
        std::size_t item_size = 2;
    } cases[] = {
        {"empty", "", kGlBadFile},
        {"longest above limit", "5 1 0 0000\n0 0\n", kGlKeyTooLong},
        {"huge longest", "99999999999999999999999999999999999999999 1 0 0000\n0 0\n",
         kGlKeyTooLong},
        {"longest 0", "0 0 0 0000\n0 0\n", kGlBadFile},
        {"shortest 0", "2 0 0 0000\n0 0\n", kGlBadFile},
        {"shortest above longest", "2 3 0 0000\n0 0\n", kGlBadFile},
        {"negative number", "2 -1 0 0000\n0 0\n", kGlBadFile},
        {"no blank before default", "2 1 0\n0000\n0 0\n", kGlBadFile},
        {"broken default hex", "2 1 0 00g0\n0 0\n", kGlBadFile},
        {"short default", "2 1 0 000", kGlBadFile},
        {"no root", h2, kGlBadFile},
        {"has-flags 2", h2 + "2 0\n", kGlBadFile},
        {"missing has-data", h2 + "1", kGlBadFile},
        {"no flag terminator", h2 + "1 0\n4100100104\n", kGlBadFile},
        {"truncated run header", h2 + "1 0\n41001", kGlBadFile},
        {"truncated pattern", h2 + "1 0\n410020010", kGlBadFile},
        {"space inside run", h2 + "1 0\n41001001 04\n0000000\n", kGlBadFile},
        {"run past byte 255", h2 + "1 0\nff0020010404\n0000000\n", kGlBadFile},
        {"repeat past byte 255", h2 + "1 0\nf000101104\n0000000\n", kGlBadFile},
        {"huge repeat", h2 + "1 0\n00001fff04\n0000000\n", kGlBadFile},
        {"zero repeat", h2 + "1 0\n4100100004\n0000000\n", kGlBadFile},
        {"flag value 2", h2 + "1 0\n4100100102\n0000000\n", kGlBadFile},
        {"flag value 0x14", h2 + "1 0\n4100100114\n0000000\n", kGlBadFile},
        {"terminator with start", h2 + "1 0\n0100000\n", kGlBadFile},
        {"terminator with count", h2 + "1 0\n0000001\n", kGlBadFile},
        {"short terminator", h2 + "1 0\n00000", kGlBadFile},
        {"bad data hex", h2 + "1 1\n" + flags_a + "41001001x234\n0000000\n", kGlBadFile},
        {"data run past 255", h2 + "0 1\nfe0010031234\n0000000\n", kGlBadFile},
        {"missing child", h2 + "1 0\n4100100101\n0000000\n", kGlBadFile},
        {"child in one-byte table", "1 1 0 0000\n1 0\n4100100101\n0000000\n0 0\n", kGlKeyTooLong},
        {"grandchild in two-byte table",
         h2 + "1 0\n4100100101\n0000000\n1 0\n4100100105\n0000000\n0 0\n", kGlKeyTooLong},
        {"packed: no counts", "2 1 4 0000\n", kGlBadFile},
        {"packed: absurd count", "2 1 4 0000\n2000000000 0\n0000000\n", kGlBadFile},
        {"packed: flag index", "2 1 4 0000\n1 0\n" + flags_a + "1 0 1 0\n", kGlBadFile},
        {"packed: data index", "2 1 4 0000\n1 1\n" + flags_a + "0000000\n1 1 0 1\n", kGlBadFile},
        {"packed: short node line", "2 1 4 0000\n1 0\n" + flags_a + "1 0 0\n", kGlBadFile},
        {"packed: has-data 3", "2 1 4 0000\n0 0\n0 3 0 0\n", kGlBadFile},
        {"packed: deep child", "1 1 4 0000\n1 0\n4100100101\n0000000\n1 0 0 0\n0 0 0 0\n",
         kGlKeyTooLong},
        {"conversion: length beyond item", "1 1 0 00\n0 1\n41001001027a7b\n0000000\n", kGlBadFile,
         &kCkConversionItems, 2},
        {"conversion: short item", "1 1 0 00\n0 1\n4100100102\n0000000\n", kGlBadFile,
         &kCkConversionItems, 3},
        {"hex16 with item size 3", "1 1 0 0000\n0 0\n", kGlBadArgument, &kCkHex16Items, 3},
    };
    // Each case must fail with its listed error. read also checks that the out pointer was
    // cleared.
    for (const Case &c : cases) {
        Table t;
        EXPECT_EQ(read(c.text, c.item_size, *c.format, &t), c.error) << c.name;
    }
    Table t;
    // A limit of 0, or one above kCkKeyLimit, is rejected as a bad argument whatever the text
    // says.
    EXPECT_EQ(read("1 1 0 0000\n0 0\n", 2, kCkHex16Items, &t, 0), kGlBadArgument);
    EXPECT_EQ(read("1 1 0 0000\n0 0\n", 2, kCkHex16Items, &t, kCkKeyLimit + 1), kGlBadArgument);
    // With a limit of 2, a header claiming longest 3 fails as too long, not as a bad file.
    EXPECT_EQ(read("3 1 0 0000\n0 0\n", 2, kCkHex16Items, &t, 2), kGlKeyTooLong);
}

TEST(CkTableText, ConversionItems) {
    // Items of a target of at most 4 bytes: byte 0, then (byte 0 & 7) bytes.
    const std::string text =
        "2 1 0 00\n1 1\n000020010404\n4100100104\n8100100101\n0000000\n"
        "000010011100\n41001001214f\n0000000\n"
        "1 1\n4000100104\n0000000\n40001001148182a1a2\n0000000\n";
    Table t;
    // An item size of 5 leaves room for up to four bytes after byte 0.
    ASSERT_EQ(read(text, 5, kCkConversionItems, &t), kGlOk);
    EXPECT_EQ(item_at(*t, find_key(*t, u(Bytes(1, '\0')), 1)), Bytes("\x11\0\0\0\0", 5));
    // Byte 1 has no data run, so it gets the default, which is all zero bytes.
    EXPECT_EQ(item_at(*t, find_key(*t, u("\x01"), 1)), Bytes(5, '\0'));  // default: invalid
    EXPECT_EQ(item_at(*t, find_key(*t, u("A"), 1)), Bytes("\x21\x4f\0\0\0", 5));
    EXPECT_EQ(item_at(*t, find_key(*t, u("\x81\x40"), 2)), Bytes("\x14\x81\x82\xa1\xa2", 5));
    // Writing the table back must reproduce the input exactly, so default items stay left out.
    EXPECT_EQ(write(*t, kCkConversionItems, false), text);

    // Bytes past the item's length would be lost: not writable; the output
    // keeps what it held.
    Table bad = make(5, 1, 1);
    // The low bits of byte 0 claim one following byte, but byte 4 is set too.
    insert(*bad, "a", Bytes("\x01\x41\x00\x00\x09", 5));
    CkTextOut out;
    out.put("keep");
    EXPECT_EQ(write_cktable(*bad, kCkConversionItems, false, out), kGlBadArgument);
    EXPECT_EQ(std::string(out.data(), out.size()), "keep");
    Table wide = make(5, 1, 1);
    // Five bytes after byte 0 need six bytes in all, one more than the item holds.
    insert(*wide, "a", Bytes("\x05\x41\x42\x43\x44", 5));  // 5 bytes in a 5-byte item
    EXPECT_EQ(write_cktable(*wide, kCkConversionItems, true, out), kGlBadArgument);
    // Hex16 items need an item size of 2, so this five-byte table is refused in that format too.
    EXPECT_EQ(write_cktable(*wide, kCkHex16Items, true, out), kGlBadArgument);
    EXPECT_EQ(std::string(out.data(), out.size()), "keep");
}

TEST(CkTableText, WritesToAFile) {
    Table t = sample_table();
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // write_cktable can also write to a FILE, which the reader then reads back from the start.
    ASSERT_EQ(write_cktable(*t, kCkHex16Items, true, file), kGlOk);
    std::rewind(file);
    CkTable *raw = nullptr;
    ASSERT_EQ(read_cktable(file, 2, kCkHex16Items, kCkFileKeyLimit, &raw), kGlOk);
    Table back(raw);
    EXPECT_TRUE(same_cktable(*t, *back));
    // The file ends with one final newline, which the reader leaves unread.
    EXPECT_EQ(std::fgetc(file), '\n');
    EXPECT_EQ(std::fgetc(file), EOF);
    std::fclose(file);
}

// ---- Through the external functions ---------------------------------------------

// Allocation through slots 13 and 8 that fails once the budget is spent
// (negative: unlimited) and counts the blocks alive; input through slot 5.
long g_budget = -1;
// Counts blocks allocated through the hook minus blocks freed. Zero after a free or a failed call
// means nothing leaked.
long g_live = 0;
// A nonzero count shows that reads go through the getc hook.
long g_getc_calls = 0;

// Each successful call spends one unit of a positive budget. A null result adds no live block.
void *budget_malloc(std::size_t n) {
    if (g_budget == 0) return nullptr;
    if (g_budget > 0) --g_budget;
    void *p = std::malloc(n);
    if (p != nullptr) ++g_live;
    return p;
}
// Null frees are not counted, which keeps this count in step with the malloc count.
void counting_free(void *p) {
    if (p != nullptr) --g_live;
    std::free(p);
}
int counting_getc(std::FILE *stream) {
    ++g_getc_calls;
    return std::fgetc(stream);
}

class CkTableFaults : public ::testing::Test {
  protected:
    // SetUp runs before each test here, so every test starts with all three hooks installed and
    // g_budget starting unlimited.
    void SetUp() override {
        int err = 0;
        ASSERT_EQ(
            gl_setextfunc(&err, TW_GL_EXT_MALLOC, reinterpret_cast<gl_extfunc_t>(budget_malloc)),
            0);
        ASSERT_EQ(
            gl_setextfunc(&err, TW_GL_EXT_FREE, reinterpret_cast<gl_extfunc_t>(counting_free)), 0);
        ASSERT_EQ(
            gl_setextfunc(&err, TW_GL_EXT_FGETC, reinterpret_cast<gl_extfunc_t>(counting_getc)), 0);
    }
};

TEST_F(CkTableFaults, ReadingFailsCleanlyAtEveryAllocation) {
    std::vector<std::string> texts;
    {
        Table t = sample_table();
        // Both texts are written with an unlimited budget, and the table is freed before the live
        // count is checked.
        texts.push_back(write(*t, kCkHex16Items, false));
        texts.push_back(write(*t, kCkHex16Items, true));
    }
    ASSERT_EQ(g_live, 0);
    for (const std::string &text : texts) {
        // The budget grows from 0 until a read succeeds. Each failure must return kGlNoMemory,
        // leave the out pointer null and free everything it allocated. Reaching 100 without
        // success fails the test.
        for (long budget = 0;; ++budget) {
            ASSERT_LT(budget, 100) << "no success";
            std::string copy = text;
            std::FILE *stream = fmemopen(copy.data(), copy.size(), "r");
            ASSERT_NE(stream, nullptr);
            g_getc_calls = 0;
            g_budget = budget;
            CkTable *t = nullptr;
            const GlError e = read_cktable(stream, 2, kCkHex16Items, kCkFileKeyLimit, &t);
            // The budget is reset before fclose and the checks, so nothing after the read runs
            // short of memory.
            g_budget = -1;
            std::fclose(stream);
            EXPECT_GT(g_getc_calls, 0);
            if (e == kGlOk) {
                // A read allowed no allocations at all must not succeed.
                ASSERT_GT(budget, 0);
                free_cktable(t);
                EXPECT_EQ(g_live, 0);
                break;
            }
            ASSERT_EQ(e, kGlNoMemory) << budget;
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(g_live, 0) << "leak at budget " << budget;
        }
    }
}

TEST_F(CkTableFaults, FailedInsertsLeaveTheTableAsItWas) {
    CkTable *raw = nullptr;
    // A budget of 0 makes the very first allocation fail.
    g_budget = 0;
    EXPECT_EQ(create_cktable(2, 4, 1, 0, nullptr, &raw), kGlNoMemory);
    g_budget = -1;
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(g_live, 0);

    Table packed;
    {
        Table t = sample_table();
        // The compressed read produces children that share arrays.
        ASSERT_EQ(read(write(*t, kCkHex16Items, true), 2, kCkHex16Items, &packed), kGlOk);
    }
    // With no memory to spare, inserts succeed while the arena has room and
    // then fail without a trace.
    int failures = 0;
    for (int i = 0; i < 64; ++i) {
        // New lead bytes need new nodes; 0x81 changes an array shared with 0x82.
        const Bytes key{static_cast<char>(i == 0 ? 0x81 : 0x90 + i), static_cast<char>(i)};
        // The text written before the insert is the reference for an unchanged table if the insert
        // fails.
        const std::string before = write(*packed, kCkHex16Items, false);
        g_budget = 0;
        const GlError e = insert_key(*packed, u(key), key.size(), u(hex16(9)));
        g_budget = -1;
        if (e == kGlOk) continue;
        ++failures;
        EXPECT_EQ(e, kGlNoMemory);
        EXPECT_EQ(write(*packed, kCkHex16Items, false), before);
    }
    // At least one insert must have needed fresh memory.
    EXPECT_GT(failures, 0);

    // The writer: out of memory, with the buffer as it was.
    CkTextOut out;
    out.put("x");
    g_budget = 0;
    // The writer needs memory of its own, and a failure leaves the existing "x" in place.
    EXPECT_EQ(write_cktable(*packed, kCkHex16Items, true, out), kGlNoMemory);
    g_budget = -1;
    EXPECT_EQ(std::string(out.data(), out.size()), "x");
    // With memory available again, the same call succeeds.
    EXPECT_EQ(write_cktable(*packed, kCkHex16Items, true, out), kGlOk);
}

}  // namespace
