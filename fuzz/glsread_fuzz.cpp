// Fuzzes the readers of the locale engine's text files and the name caches.
// The first input byte seeds the choice of readers; the rest is the stream,
// read through fmemopen over an exactly sized heap copy.
//
// Properties: no crash or out-of-bounds access; hex readers consume no more
// than their field and answer a value in range or -1 (leaving *value alone);
// _gl_get_str stays within its exactly sized buffer, terminates it and
// stores no white space; _gl_skip_whitespace leaves its answer unread; every
// word cached is then found as a prefix (length at most its own) in both
// cache forms, and the caches free cleanly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tarnwick/gls_util.h"

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "glsread_fuzz: %s\n", what);
    std::abort();
}

bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct Words {
    std::vector<std::vector<char>> mb;
};

void check_hex(FILE *f, int n) {
    long before = std::ftell(f);
    uint32_t value = 0xA5A5A5A5u;
    int rc = _gl_get_hex(f, n, &value);
    long used = std::ftell(f) - before;
    int field = n < 0 ? 0 : (n > 8 ? 8 : n);
    if (used < 0 || used > field) fail("hex read past its field");
    if (rc == 0) {
        if (field < 8 && value >= (1u << (4 * field))) fail("hex value out of range");
        if (used != field) fail("hex success without the whole field");
    } else if (rc == -1) {
        if (value != 0xA5A5A5A5u) fail("hex failure wrote the value");
    } else {
        fail("hex result");
    }
}

void check_word(FILE *f, int size, Words &words) {
    if (size < 1) {
        char sentinel = 'S';
        if (_gl_get_str(f, &sentinel, 0) != -1 || sentinel != 'S') fail("size 0 wrote");
        return;
    }
    char *buf = static_cast<char *>(std::malloc(static_cast<std::size_t>(size)));
    if (buf == nullptr) return;
    int n = _gl_get_str(f, buf, size);
    if (n < 0 || n > size - 1) fail("word length");
    if (buf[n] != '\0') fail("word not terminated");
    for (int i = 0; i < n; ++i) {
        if (is_space(static_cast<unsigned char>(buf[i]))) fail("white space in a word");
    }
    if (words.mb.size() < 64) words.mb.emplace_back(buf, buf + n + 1);
    std::free(buf);
}

void check_caches(const Words &words) {
    gl_mb_cache_t *mb = nullptr;
    gl_wc_cache_t *wc = nullptr;
    std::vector<std::vector<gl_wchar_t>> wide;
    for (std::size_t i = 0; i < words.mb.size(); ++i) {
        const char *w = words.mb[i].data();
        std::vector<gl_wchar_t> ww;
        for (const char *p = w; *p != '\0'; ++p) ww.push_back(static_cast<unsigned char>(*p));
        ww.push_back(0);
        wide.push_back(ww);
        if (_gl_cache_mb_string(nullptr, &mb, w, static_cast<int>(i)) != 0) fail("mb add");
        if (_gl_cache_wc_string(nullptr, &wc, ww.data(), static_cast<int>(i)) != 0) fail("wc add");
    }
    for (std::size_t i = 0; i < words.mb.size(); ++i) {
        const char *w = words.mb[i].data();
        int len = static_cast<int>(std::strlen(w));
        int value = -1;
        int got = _gl_validate_mb_string(nullptr, mb, w, &value);
        if (got < 0 || got > len) fail("cached word not found");
        if (value < 0 || value >= static_cast<int>(words.mb.size())) fail("mb value");
        int wvalue = -1;
        if (_gl_validate_wc_string(nullptr, wc, wide[i].data(), &wvalue) != got) {
            fail("forms disagree on length");
        }
        if (wvalue != value) fail("forms disagree on value");
    }
    _gl_free_mb_cache(&mb);
    _gl_free_wc_cache(&wc);
    if (mb != nullptr || wc != nullptr) fail("cache not cleared");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;  // a seed and at least one byte (fmemopen refuses none)
    std::uint32_t state = data[0] * 2654435761u + 1;
    std::size_t len = size - 1;
    char *copy = static_cast<char *>(std::malloc(len));
    if (copy == nullptr) return 0;
    std::memcpy(copy, data + 1, len);
    FILE *f = fmemopen(copy, len, "r");
    if (f == nullptr) {
        std::free(copy);
        return 0;
    }
    Words words;
    for (int step = 0; step < 512 && !std::feof(f); ++step) {
        state = state * 1103515245u + 12345u;
        unsigned op = (state >> 16) % 9;
        int arg = static_cast<int>((state >> 8) & 0xFF);
        switch (op) {
            case 0: {
                int c = _gl_skip_whitespace(f);
                if (c != EOF) {
                    if (is_space(c)) fail("skip stopped at white space");
                    if (std::fgetc(f) != c) fail("skip consumed its answer");
                    std::ungetc(c, f);
                }
                break;
            }
            case 1:
                if (_gl_get_int(f) < 0) fail("negative integer");
                break;
            case 2:
                static_cast<void>(_gl_get_dbl(f));
                break;
            case 3:
                check_hex(f, arg % 12 - 1);
                break;
            case 4: {
                int d = _gl_get_hex_digit(f);
                if (d < -1 || d > 15) fail("hex digit range");
                break;
            }
            case 5: {
                long before = std::ftell(f);
                int b = _gl_get_hex_byte(f);
                if (b < -1 || b > 255) fail("hex byte range");
                if (std::ftell(f) - before > 2) fail("hex byte read past its field");
                break;
            }
            case 6:
            case 7:
                check_word(f, arg % 131, words);
                break;
            default:
                if (std::fgetc(f) == EOF) break;  // move on by one byte
                break;
        }
        if (std::ftell(f) > static_cast<long>(len)) fail("read past the input");
    }
    std::fclose(f);
    std::free(copy);
    check_caches(words);
    return 0;
}
