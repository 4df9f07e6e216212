// Checks the generated conversion files against the platform's converters:
// every character of each source, one at a time, and large texts in one
// call must convert to the same bytes, and invalid or cut input must stop
// at the same place. Reads the files under $TARNWICKDIR/gls/cv9 (the build
// tree's gls directory).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cvo_pairs.h"
#include "gls/registry.h"
#include "tarnwick/gls_conv.h"

namespace tarnwick::mkcvo {
// Names the pair in failure messages.
void PrintTo(const ConvPair &pair, std::ostream *os) {
    *os << pair.source->name << " to " << pair.target->name;
}
}  // namespace tarnwick::mkcvo

namespace {

using tarnwick::mkcvo::ConvCodeset;
using tarnwick::mkcvo::ConvPair;

// How a conversion of one input ended.
struct Outcome {
    bool ok = false;
    std::size_t consumed = 0;  // input bytes converted
    std::string output;
    bool substituted = false;  // ours only
    bool operator==(const Outcome &o) const {
        return ok == o.ok && consumed == o.consumed && output == o.output;
    }
};

std::string hex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

std::string describe(const Outcome &o) {
    return (o.ok ? "ok " : "error ") + std::to_string(o.consumed) + " [" + hex(o.output) + "]";
}

class PlatformConverter {
  public:
    explicit PlatformConverter(const ConvPair &pair)
        : cd_(iconv_open(pair.target->iconv_name, pair.source->iconv_name)) {}
    ~PlatformConverter() {
        if (valid()) iconv_close(cd_);
    }
    PlatformConverter(const PlatformConverter &) = delete;
    PlatformConverter &operator=(const PlatformConverter &) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    Outcome convert(std::string_view text) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        buffer_.resize(text.size() * 4 + 16);
        char *in = const_cast<char *>(text.data());
        std::size_t in_left = text.size();
        char *out = buffer_.data();
        std::size_t out_left = buffer_.size();
        Outcome o;
        o.ok = iconv(cd_, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
        o.consumed = text.size() - in_left;
        o.output.assign(buffer_.data(), static_cast<std::size_t>(out - buffer_.data()));
        return o;
    }

  private:
    iconv_t cd_;
    std::string buffer_;
};

class OurConverter {
  public:
    explicit OurConverter(const ConvPair &pair) {
        loaded_ = gl_cv_load(&cv_, pair.target->name, pair.source->name, nullptr, nullptr);
    }
    ~OurConverter() {
        if (loaded_ == 1) gl_cv_unload(cv_);
    }
    OurConverter(const OurConverter &) = delete;
    OurConverter &operator=(const OurConverter &) = delete;
    int loaded() const { return loaded_; }
    gl_conv_t *object() const { return cv_; }

    // Bounded input.
    Outcome convert(std::string_view text) {
        buffer_.resize(text.size() * 4 + 16);
        const char *in = text.data();
        int in_left = static_cast<int>(text.size());
        char *out = buffer_.data();
        int space = static_cast<int>(buffer_.size());
        int substituted = -1;
        Outcome o;
        o.ok = gl_cv_mconv(cv_, nullptr, &in, &in_left, &out, &space, &substituted) == 0;
        EXPECT_TRUE(substituted == 0 || substituted == 1);
        o.substituted = substituted == 1;
        o.consumed = static_cast<std::size_t>(in - text.data());
        o.output.assign(buffer_.data(), static_cast<std::size_t>(out - buffer_.data()));
        return o;
    }

  private:
    gl_conv_t *cv_ = nullptr;
    int loaded_ = 0;
    std::string buffer_;
};

std::string utf8_of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Inputs of one character (or one malformed sequence) that cover the source
// code set: every byte value, every two-byte sequence with a high first
// byte for the double-byte sets, the three-byte space of 8f for ujis, and
// for utf8 every code point of the first three planes (where all the
// repertoires lie), a sample of the others and malformed sequences.
std::vector<std::string> candidates(const ConvCodeset &source) {
    const std::string_view name = source.name;
    std::vector<std::string> out;
    if (name == "utf8") {
        for (char32_t cp = 0; cp <= 0x10FFFF;
             cp += cp < 0x30000 || (cp >= 0xE0000 && cp < 0xE0080) ? 1 : 97) {
            // The platform drops the whole tag block on its way to other
            // code sets, unassigned code points included; the files know
            // the assigned tags only (E0001, E0020..E007F), the ones the
            // charmap lists.
            const bool unassigned_tag = cp == 0xE0000 || (cp >= 0xE0002 && cp <= 0xE001F);
            if ((cp < 0xD800 || cp > 0xDFFF) && !unassigned_tag) out.push_back(utf8_of(cp));
        }
        for (const char *bad :
             {"\x80", "\xbf", "\xc0\x80", "\xc1\xbf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
              "\xf8\x88\x80\x80\x80", "\xfe", "\xff", "\xe3\x81", "\xc3", "\xe3\x81\x41"}) {
            out.emplace_back(bad);
        }
        return out;
    }
    for (int b = 0; b < 256; ++b) out.emplace_back(1, static_cast<char>(b));
    const bool double_byte =
        name == "sjis" || name == "ujis" || name == "gb" || name == "big5" || name == "ksc";
    if (!double_byte) return out;
    for (int b0 = 0x80; b0 < 256; ++b0) {
        for (int b1 = 0; b1 < 256; ++b1) {
            out.push_back({static_cast<char>(b0), static_cast<char>(b1)});
        }
    }
    if (name == "ujis") {
        for (int b1 = 0x80; b1 < 256; ++b1) {
            for (int b2 = 0x80; b2 < 256; ++b2) {
                out.push_back({'\x8f', static_cast<char>(b1), static_cast<char>(b2)});
            }
        }
    }
    return out;
}

std::string test_name(const ConvPair &pair) {
    std::string s = std::string(pair.source->name) + "_to_" + pair.target->name;
    for (char &c : s) {
        if (c == '-') c = '_';
    }
    return s;
}

class ShippedPair : public ::testing::TestWithParam<ConvPair> {};

// One process per pair (ctest runs the cases in parallel): the character by
// character comparison, then whole texts made of what converted.
TEST_P(ShippedPair, ConvertsAsThePlatformDoes) {
    const ConvPair pair = GetParam();
    PlatformConverter platform(pair);
    ASSERT_TRUE(platform.valid()) << pair.source->iconv_name << " to " << pair.target->iconv_name;
    OurConverter ours(pair);
    ASSERT_EQ(ours.loaded(), 1) << "gl_errno " << gl_errno(ours.object());

    std::vector<std::string> good;  // characters that convert whole
    std::vector<std::string> bad;   // inputs that fail on their first byte
    std::size_t mismatches = 0;
    for (const std::string &c : candidates(*pair.source)) {
        const Outcome expected = platform.convert(c);
        const Outcome got = ours.convert(c);
        if (got != expected && ++mismatches <= 20) {
            ADD_FAILURE() << "input " << hex(c) << ": platform " << describe(expected) << ", ours "
                          << describe(got);
        }
        // Only characters outside the code sets' shared repertoire (tag
        // characters, yen sign and overline in Unicode) convert inexactly.
        if (got.substituted && std::string_view(pair.source->name) != "utf8") {
            ADD_FAILURE() << "input " << hex(c) << " substituted";
        }
        if (expected.ok && expected.consumed == c.size() && c.size() > 0) good.push_back(c);
        if (!expected.ok && expected.consumed == 0) bad.push_back(c);
    }
    ASSERT_EQ(mismatches, 0u);
    ASSERT_FALSE(good.empty());

    // Every good character, then a text of ASCII words with runs of them
    // (the fast paths work in blocks, so the runs vary in length).
    std::string text;
    for (const std::string &c : good) text += c;
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % n;
    };
    const std::string_view words[] = {"the ", "order ", "of ", "42 ", "items, ", "and\n"};
    while (text.size() < 400000) {
        text += words[next(std::size(words))];
        for (std::uint32_t k = next(12); k > 0; --k) {
            const std::string &c = good[next(static_cast<std::uint32_t>(good.size()))];
            if (c != std::string(1, '\0')) text += c;
        }
    }
    const Outcome whole = platform.convert(text);
    ASSERT_TRUE(whole.ok);
    EXPECT_TRUE(ours.convert(text) == whole) << "the large sample differs";
    EXPECT_GE(gl_cv_outbuflen(ours.object(), static_cast<int>(text.size())),
              static_cast<int>(whole.output.size()));

    // Invalid input after some text, and input cut inside a character.
    std::string prefix;
    for (std::size_t i = 0; prefix.size() < 1000; i += 7) prefix += good[i % good.size()];
    // (All one-byte inputs, and a spread of at most about 500 longer ones.)
    const std::size_t stride = bad.size() / 500 + 1;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const std::string &b = bad[i];
        if (b.size() > 1 && i % stride != 0) continue;
        const std::string broken = prefix + b + "tail";
        const Outcome expected = platform.convert(broken);
        EXPECT_TRUE(ours.convert(broken) == expected) << "invalid " << hex(b);
    }
    std::size_t cuts = 0;
    for (const std::string &c : good) {
        // A character whose first bytes do not convert on their own.
        const std::string head = c.substr(0, c.size() - 1);
        if (c.size() < 2 || platform.convert(head).consumed != 0 || ++cuts > 50) continue;
        const std::string cut = prefix + head;
        const Outcome expected = platform.convert(cut);
        const Outcome got = ours.convert(cut);
        EXPECT_TRUE(got == expected) << "cut " << hex(c) << ": platform " << describe(expected)
                                     << ", ours " << describe(got);
    }

    // Terminator-driven: the NUL converts and the conversion stops after it.
    const std::string with_nul = std::string("abc") + '\0' + "def";
    const char *in = with_nul.data();
    char buffer[32];
    char *out = buffer;
    int space = sizeof buffer;
    ASSERT_EQ(gl_cv_mconv(ours.object(), nullptr, &in, nullptr, &out, &space, nullptr), 0);
    EXPECT_EQ(in, with_nul.data() + 4);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(out - buffer)),
              platform.convert(std::string_view(with_nul.data(), 4)).output);
}

INSTANTIATE_TEST_SUITE_P(Cvo, ShippedPair, ::testing::ValuesIn(tarnwick::mkcvo::shipped_pairs()),
                         [](const auto &p) { return test_name(p.param); });

// The pair table covers exactly the code sets the registry marks as shipped,
// under the same names and numbers, and the engine finds every file by the
// code-set names through the installed registry.
TEST(ShippedConversions, EveryShippedCodesetHasConversions) {
    const auto shipped = tarnwick::gls::shipped_codesets();
    ASSERT_EQ(shipped.size(), std::size(tarnwick::mkcvo::kConvCodesets));
    for (const auto &s : shipped) {
        const ConvCodeset *c = tarnwick::mkcvo::find_conv_codeset(s.name);
        ASSERT_NE(c, nullptr) << s.name;
        EXPECT_EQ(c->number, s.number) << s.name;
    }
    for (const ConvPair &pair : tarnwick::mkcvo::shipped_pairs()) {
        gl_conv_t *cv = nullptr;
        EXPECT_EQ(gl_cv_load(&cv, pair.target->name, pair.source->name, nullptr, nullptr), 1)
            << test_name(pair) << ": gl_errno " << gl_errno(cv);
        gl_cv_unload(cv);
        // A locale specifier names the code set too.
        const std::string target = std::string("en_us.") + pair.target->name;
        EXPECT_EQ(gl_cv_load(&cv, target.c_str(), pair.source->name, nullptr, nullptr), 1)
            << test_name(pair);
        gl_cv_unload(cv);
        // So does opening by the code-set names (source_target.cvo).
        EXPECT_EQ(gl_iconv_open(&cv, pair.target->name, pair.source->name), 0)
            << test_name(pair) << ": gl_errno " << gl_errno(cv);
        gl_cv_unload(cv);
    }
}

}  // namespace
