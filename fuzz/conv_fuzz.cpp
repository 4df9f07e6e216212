// Fuzzes the converters with fixed small tables: arbitrary input bytes, an
// arbitrary output space, bounded or terminator-driven input, writing or
// counting, with and without a shift state.
//
// Input layout: byte 0 picks the table (low 3 bits) and the mode (bit 3
// terminator-driven, bit 4 counting only, bit 5 end of input clear, bit 6
// start shifted); bytes 1 and 2 give the output space; the rest is the text.
//
// Properties: the result is 0 or -1 with error 1, 7 or 14; counts agree with
// the pointers; nothing is written past the space; and everything (result,
// error, output, bytes consumed, substitution, final state) equals a slow
// reference converter that works on a std::map of the same mappings; past
// the output at most 8 bytes of the space are overwritten.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gls/conv.h"

namespace {

using namespace tarnwick::gls;
using namespace std::string_literals;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "conv_fuzz: %s\n", what);
    std::abort();
}

struct ConvDeleter {
    void operator()(gl_conv *cv) const { free_conv(cv); }
};

struct Fixture {
    const char *name;
    CvKind kind;
    int source_width;  // little-endian source: 2; else 0
    bool reverse;      // little-endian target
    bool target_stateful;
    std::string enter, leave;
    int target_max;
    int longest;
    std::map<std::string, std::string> items;  // key -> item (byte 0 and output)
    std::unique_ptr<gl_conv, ConvDeleter> cv;
};

std::string b(int v) {
    return std::string(1, static_cast<char>(v));
}

void add(Fixture &f, const std::string &key, unsigned flags, const std::string &out) {
    f.items[key] = b(static_cast<int>(flags | out.size())) + out;
}

// NUL never appears inside a longer key, so terminator-driven input that ends
// in NUL stops inside it.
void add_ascii(Fixture &f) {
    add(f, "\0"s, kCvTerminator, "\0"s);
    for (int c = 1; c < 0x80; ++c) add(f, b(c), kCvValid, b(c));
}

Fixture multibyte() {
    Fixture f{"multibyte", CvKind::kMultibyte, 0, false, false, "", "", 3, 3, {}, nullptr};
    add_ascii(f);
    for (int lead = 0x81; lead <= 0x83; ++lead) {
        for (int trail = 0x40; trail < 0x50; ++trail) {
            add(f, b(lead) + b(trail), kCvValid, "\xe3"s + b(lead) + b(trail + 0x40));
        }
    }
    add(f, "\x84\x41\x42", kCvValid, "X");  // a three-byte key
    add(f, "\x84\x41\x43", kCvValid | kCvInexact, "?");
    add(f, "\x85\x40", 0, "");  // invalid item
    add(f, "\xa0", kCvValid | kCvInexact, "");
    add(f, "\xa1", kCvValid, "\xc2\xa1");
    return f;
}

Fixture single_byte() {
    Fixture f{"single", CvKind::kSingleByte, 0, false, false, "", "", 1, 1, {}, nullptr};
    add_ascii(f);
    for (int c = 0x80; c < 0x100; ++c) {
        if (c == 0x90) {
            add(f, b(c), kCvValid | kCvInexact, "?");
        } else if (c == 0x92) {
            add(f, b(c), kCvValid, "");
        } else if (c != 0x91) {
            add(f, b(c), kCvValid, b(0x17f - c));
        }
    }
    return f;
}

Fixture le_source() {
    Fixture f{"le_source", CvKind::kLittleEndianSource, 2, false, false, "", "", 2, 2, {}, nullptr};
    add(f, "\0\0"s, kCvTerminator, "\0"s);
    for (int c = 1; c < 0x100; ++c)
        add(f, "\0"s + b(c), kCvValid, c < 0x80 ? b(c) : "\xc2"s + b(c));
    add(f, "\x20\xac", kCvValid | kCvInexact, "E");
    add(f, "\x01\x00"s, 0, "");
    return f;
}

Fixture le_target() {
    Fixture f{"le_target", CvKind::kLittleEndianTarget, 0, true, false, "", "", 2, 2, {}, nullptr};
    add(f, "\0"s, kCvTerminator, "\0\0"s);
    for (int c = 1; c < 0x80; ++c) add(f, b(c), kCvValid, "\0"s + b(c));
    add(f, "\x80\x80", kCvValid, "\x20\xac");
    add(f, "\xa4", kCvValid | kCvInexact, "\x00\x3f"s);
    return f;
}

Fixture stateful() {
    Fixture f{"stateful", CvKind::kStateful, 0, false, true, "\x1b$B", "\x1b(B", 2, 2, {}, nullptr};
    add_ascii(f);
    for (int c = 0x80; c < 0x90; ++c) add(f, b(c), kCvValid | kCvTargetShifted, "\x30"s + b(c));
    add(f, "\x90\x41", kCvValid | kCvTargetShifted | kCvInexact, "\x22\x2e");
    add(f, "\x91", kCvValid | kCvTargetShifted, "");
    return f;
}

// UTF-8 to single bytes (the two-byte table's fast path), with keys and
// items that must leave it: inexact, invalid and empty items, an unmapped
// continuation, a second byte that is no continuation byte, whole-key lead
// bytes, keys of three and four bytes.
Fixture utf8_single() {
    Fixture f{"utf8_single", CvKind::kMultibyte, 0, false, false, "", "", 1, 4, {}, nullptr};
    add_ascii(f);
    for (int cp = 0x80; cp < 0x100; ++cp) {
        const std::string key = b(0xc0 | cp >> 6) + b(0x80 | (cp & 0x3f));
        if (cp == 0xe9) {
            add(f, key, kCvValid | kCvInexact, "e");
        } else if (cp == 0xc0) {
            add(f, key, 0, "");
        } else if (cp == 0xa4) {
            add(f, key, kCvValid, "");
        } else if (cp != 0x81) {
            add(f, key, kCvValid, b(cp));
        }
    }
    add(f, "\xc4\x41", kCvValid, "X");
    add(f, "\xd0", kCvValid, "Z");
    add(f, "\xe2\x82\xac", kCvValid, "\xa4");
    add(f, "\xf0\x9f\x98\x80", kCvValid | kCvInexact, "?");
    return f;
}

gl_conv *load(Fixture &f) {
    CkTable *table = nullptr;
    int shortest = f.source_width != 0 ? f.source_width : 1;
    if (make_conversion_table(f.target_max, f.longest, shortest, &table) != kGlOk) {
        fail("cannot make a table");
    }
    for (const auto &[key, item] : f.items) {
        const auto *k = reinterpret_cast<const unsigned char *>(key.data());
        const auto *i = reinterpret_cast<const unsigned char *>(item.data());
        if (set_conversion(*table, k, key.size(), i[0] & kCvMeaningBits, i + 1, item.size() - 1) !=
            kGlOk) {
            fail("cannot set a conversion");
        }
    }
    CvoDescription d{};
    d.target_stateful = f.target_stateful ? 1 : 0;
    d.shift[0].length = static_cast<int>(f.enter.size());
    std::memcpy(d.shift[0].bytes, f.enter.data(), f.enter.size());
    d.shift[1].length = static_cast<int>(f.leave.size());
    std::memcpy(d.shift[1].bytes, f.leave.data(), f.leave.size());
    d.target_min_len = f.reverse ? 2 : 1;
    d.target_max_len = f.target_max;
    d.source_min_len = f.source_width != 0 ? f.source_width : 1;
    d.source_max_len = f.source_width != 0 ? f.source_width : f.longest;
    d.expansion = 4;
    d.table = table;
    CkTextOut text;
    if (write_cvo(d, text) != kGlOk) fail("cannot write the fixture");
    free_cktable(table);
    gl_conv *cv = nullptr;
    if (load_cvo(text.data(), text.size(), &cv) != kGlOk) fail("cannot read the fixture");
    if (cv->kind != f.kind) fail("unexpected converter");
    return cv;
}

struct Outcome {
    int ret;
    int error;
    std::string out;
    std::size_t consumed;
    int substituted;
    int source_shift;
    int target_shift;
};

// The slow converter: looks keys up in the map, longest prefix first being
// impossible (the tables are prefix-free), so a key is found by trying
// lengths 1..longest; a proper prefix of some key at the input's end is an
// incomplete character.
Outcome reference(const Fixture &f, const std::string &in, bool bounded, std::size_t space,
                  gl_cv_state_t state) {
    Outcome r{0, 0, "", 0, 0, 0, 0};
    bool shifted = state.reset == 0 && state.target_shift != 0;
    std::size_t pos = 0;
    std::size_t room = space;
    const auto is_prefix = [&](const std::string &s) {
        auto it = f.items.lower_bound(s);
        return it != f.items.end() && it->first.size() > s.size() &&
               it->first.compare(0, s.size(), s) == 0;
    };
    for (;;) {
        if (bounded && pos == in.size()) break;
        if (pos >= in.size()) fail("terminator-driven run left the input");
        std::string key;
        std::size_t used = 0;
        const std::string *item = nullptr;
        int error = 0;
        if (f.source_width != 0) {
            if (in.size() - pos < static_cast<std::size_t>(f.source_width)) {
                error = 7;
            } else {
                key = in.substr(pos, static_cast<std::size_t>(f.source_width));
                std::swap(key[0], key[1]);
                auto it = f.items.find(key);
                if (it == f.items.end()) {
                    error = 1;
                } else {
                    item = &it->second;
                    used = key.size();
                }
            }
        } else if (f.kind == CvKind::kSingleByte) {
            auto it = f.items.find(in.substr(pos, 1));
            static const std::string invalid(2, '\0');
            item = it == f.items.end() ? &invalid : &it->second;
            used = 1;
        } else {
            for (std::size_t len = 1;; ++len) {
                if (pos + len > in.size()) {
                    error = 7;
                    break;
                }
                key = in.substr(pos, len);
                auto it = f.items.find(key);
                if (it != f.items.end()) {
                    item = &it->second;
                    used = len;
                    break;
                }
                if (!is_prefix(key)) {
                    error = 1;
                    break;
                }
            }
        }
        if (error == 0) {
            const auto head = static_cast<unsigned char>((*item)[0]);
            if ((head & kCvMeaningBits) == 0) {
                error = 1;
            } else {
                if ((head & kCvInexact) != 0) r.substituted = 1;
                std::string out = item->substr(1, head & kCvLengthMask);
                if (f.reverse) out = std::string(out.rbegin(), out.rend());
                bool next = shifted;
                if (f.target_stateful) {
                    const bool want = (head & kCvTargetShifted) != 0;
                    if (want != shifted) {
                        out = (want ? f.enter : f.leave) + out;
                        next = want;
                    }
                    const bool last =
                        bounded ? pos + used == in.size() : (head & kCvTerminator) != 0;
                    if (state.end_of_input != 0 && next && last) {
                        out += f.leave;
                        next = false;
                    }
                }
                if (out.size() > room) {
                    error = 14;
                } else {
                    r.out += out;
                    room -= out.size();
                    pos += used;
                    shifted = next;
                    if (!bounded && (head & kCvTerminator) != 0) break;
                    continue;
                }
            }
        }
        r.ret = -1;
        r.error = error;
        break;
    }
    r.consumed = pos;
    r.target_shift = shifted ? 1 : 0;
    return r;
}

std::vector<Fixture> &fixtures() {
    static std::vector<Fixture> all = [] {
        std::vector<Fixture> v;
        v.push_back(multibyte());
        v.push_back(single_byte());
        v.push_back(le_source());
        v.push_back(le_target());
        v.push_back(stateful());
        v.push_back(utf8_single());
        for (Fixture &f : v) f.cv.reset(load(f));
        if (v.back().cv->u8_entries == nullptr) fail("no two-byte table");
        return v;
    }();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 3) return 0;
    std::vector<Fixture> &all = fixtures();
    const unsigned mode = data[0];
    Fixture &f = all[(mode & 7) % all.size()];
    const bool bounded = (mode & 0x08) == 0;
    const bool counting = (mode & 0x10) != 0;
    const int end_of_input = (mode & 0x20) == 0 ? 1 : 0;
    const int start_shifted = (mode & 0x40) != 0 ? 1 : 0;
    const std::size_t text_size = size - 3;
    const std::size_t space =
        (std::size_t{data[1]} | std::size_t{data[2]} << 8) % (text_size * 8 + 9);

    // An exactly sized copy, so reading past the input is caught; a
    // terminator-driven run gets a NUL at its end (in two bytes for the
    // little-endian source).
    std::string text(reinterpret_cast<const char *>(data + 3), text_size);
    if (!bounded) {
        if (f.source_width != 0) {
            text.resize(text.size() & ~std::size_t{1});
            text += "\0\0"s;
        } else {
            text += '\0';
        }
    }
    std::unique_ptr<char[]> in(new char[text.size() + 1]);
    std::memcpy(in.get(), text.data(), text.size());
    std::unique_ptr<char[]> out(new char[space + 1]);
    std::memset(out.get(), 0x5a, space + 1);

    gl_cv_state_t state{start_shifted ? 0 : 1, end_of_input, 0, start_shifted};
    const gl_cv_state_t before = state;
    const char *p = in.get();
    int left = static_cast<int>(text.size());
    char *o = out.get();
    int room = static_cast<int>(space);
    int subst = -1;
    f.cv->error = 0;
    gl_conv *const cv = f.cv.get();
    const int ret = gl_cv_mconv(cv, &state, &p, bounded ? &left : nullptr, counting ? nullptr : &o,
                                &room, &subst);
    if (ret != 0 && ret != -1) fail("result is neither 0 nor -1");
    const int error = gl_errno(cv);
    if (ret == -1 && error != 1 && error != 7 && error != 14) fail("unexpected error");
    if (ret == 0 && error != 0) fail("error stored on success");
    const auto consumed = static_cast<std::size_t>(p - in.get());
    if (bounded && static_cast<std::size_t>(left) != text.size() - consumed) fail("input count");
    if (room < 0 || static_cast<std::size_t>(room) > space) fail("output count");
    const std::size_t produced = space - static_cast<std::size_t>(room);
    if (!counting && static_cast<std::size_t>(o - out.get()) != produced) fail("output pointer");
    if (out[space] != 0x5a) fail("written past the space");

    const Outcome want = reference(f, text, bounded, space, before);
    if (want.ret != ret || want.error != (ret == 0 ? 0 : error)) fail("result differs");
    if (want.consumed != consumed) fail("consumed differs");
    if (want.out.size() != produced) fail("output length differs");
    if (!counting && std::memcmp(want.out.data(), out.get(), produced) != 0) {
        fail("output differs");
    }
    if (want.substituted != subst) fail("substitution differs");
    if (f.target_stateful && want.target_shift != state.target_shift) fail("shift state differs");
    // Past the output: at most 8 bytes of whole-word stores.
    for (std::size_t i = counting ? 0 : produced; i < space; ++i) {
        if (out[i] != 0x5a && (counting || i >= produced + 8)) fail("junk past the output");
    }
    return 0;
}
