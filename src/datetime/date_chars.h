// Characters of the client locale as the DATE readers and masks walk them:
// character lengths and case-blind name matching. ASCII digits, blanks and
// the mask letters are single bytes in every client locale; anything else
// may be a multibyte character and is stepped over whole.
#pragma once

#include <cstddef>
#include <cstring>

#include "gls/locale.h"
#include "gls/mb.h"
#include "tarnwick/gls_mb.h"

namespace tarnwick::datetime {

constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

class LocaleText {
  public:
    // loc null: the built-in default locale.
    explicit LocaleText(gl_locale *loc)
        : loc_(gls::mb::locale_of(loc)), single_(gls::mb::single_byte(loc_)) {}

    // Bytes of the character at p, never past end (1 for bytes that are no
    // character).
    int char_len(const char *p, const char *end) const {
        if (single_) return 1;
        const int n = _zdx_gl_full_mblen(&loc_, p, static_cast<int>(end - p));
        return n > 0 ? n : 1;
    }

    // Bytes of the text at p that, lower-cased character by character, begin
    // with the whole of name (itself lower-cased); 0 when they do not.
    std::size_t match(const char *p, const char *end, const char *name) const {
        if (name == nullptr || name[0] == '\0') return 0;
        const std::size_t name_len = std::strlen(name);
        if (single_) {
            if (static_cast<std::size_t>(end - p) < name_len) return 0;
            for (std::size_t i = 0; i < name_len; ++i) {
                if (loc_.sb_lower[static_cast<unsigned char>(p[i])] !=
                    static_cast<unsigned char>(name[i])) {
                    return 0;
                }
            }
            return name_len;
        }
        const char *q = p;
        std::size_t matched = 0;
        while (matched < name_len) {
            if (q >= end) return 0;
            char lowered[8];
            const int r = _zdx_gl_im_tomlower(&loc_, lowered, q, static_cast<int>(end - q));
            if (r < 0) return 0;
            const int in_len = r / 256;
            const auto out_len = static_cast<std::size_t>(r % 256);
            if (in_len <= 0 || out_len == 0 || out_len > name_len - matched ||
                std::memcmp(lowered, name + matched, out_len) != 0) {
                return 0;
            }
            q += in_len;
            matched += out_len;
        }
        return static_cast<std::size_t>(q - p);
    }

    gl_locale *locale() const { return &loc_; }

  private:
    gl_locale &loc_;
    bool single_;
};

}  // namespace tarnwick::datetime
