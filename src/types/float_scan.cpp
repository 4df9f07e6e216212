// Reading doubles from number text. The digits are gathered into a
// normalised mantissa (0.d1 d2 ... times 10^exponent, leading zeros dropped)
// and handed to std::from_chars in one piece, which rounds correctly. At
// most kKeptDigits significant digits are kept; a nonzero digit beyond them
// becomes one sticky digit, which is enough for the rounding of any double
// (a tie needs at most 767 significant digits to be decided).
#include "types/float_scan.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "glsenv/conventions.h"

namespace tarnwick::types {
namespace {

constexpr int kKeptDigits = 800;
// Decimal exponents beyond these are overflow or zero whatever the digits.
constexpr long long kExponentCeiling = 400;
constexpr long long kExponentFloor = -400 - kKeptDigits;
// Exponent digits are read with saturation here.
constexpr long long kExponentDigitsCap = 1000000000;

constexpr bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool starts_with(std::string_view text, std::size_t pos, std::string_view s) noexcept {
    return !s.empty() && text.size() - pos >= s.size() && text.compare(pos, s.size(), s) == 0;
}

// The significant digits seen so far and the decimal exponent of their value.
class Mantissa {
  public:
    void add_integer_digit(char d) noexcept {
        if (count_ == 0 && d == '0') return;
        keep(d);
        ++exponent_;
    }
    void add_fraction_digit(char d) noexcept {
        if (count_ == 0 && d == '0') {
            --exponent_;
            return;
        }
        keep(d);
    }
    void scale(long long e) noexcept { exponent_ += e; }

    ScanStatus to_double(bool negative, double &out) const noexcept {
        double magnitude = 0.0;
        if (count_ > 0 && exponent_ > kExponentCeiling) return ScanStatus::kOverflow;
        if (count_ > 0 && exponent_ >= kExponentFloor) {
            // "0.<digits>[1]e<exponent>"
            char text[kKeptDigits + 32];
            std::size_t n = 0;
            text[n++] = '0';
            text[n++] = '.';
            std::memcpy(text + n, digits_, static_cast<std::size_t>(count_));
            n += static_cast<std::size_t>(count_);
            if (sticky_) text[n++] = '1';
            text[n++] = 'e';
            const auto written = std::to_chars(text + n, text + sizeof text, exponent_);
            const auto read = std::from_chars(text, written.ptr, magnitude);
            if (read.ec == std::errc::result_out_of_range) {
                if (exponent_ > 0) return ScanStatus::kOverflow;
                magnitude = 0.0;
            }
        }
        out = negative ? -magnitude : magnitude;
        return ScanStatus::kOk;
    }

  private:
    void keep(char d) noexcept {
        if (count_ < kKeptDigits) {
            digits_[count_++] = d;
        } else if (d != '0') {
            sticky_ = true;
        }
    }

    char digits_[kKeptDigits];
    int count_ = 0;
    bool sticky_ = false;
    long long exponent_ = 0;
};

// Thousands separators are valid when every group after the first holds
// exactly group_size digits and the first holds 1 to group_size.
class GroupingCheck {
  public:
    explicit GroupingCheck(int group_size) noexcept : size_(group_size) {}
    void digit() noexcept { ++run_; }
    void separator() noexcept {
        if (separators_ == 0) {
            ok_ = size_ > 0 && run_ >= 1 && run_ <= size_;
        } else {
            ok_ = ok_ && run_ == size_;
        }
        ++separators_;
        run_ = 0;
    }
    bool valid() const noexcept { return separators_ == 0 || (ok_ && run_ == size_); }

  private:
    int size_;
    int run_ = 0;
    int separators_ = 0;
    bool ok_ = true;
};

// The length of a sign at pos (0: none) and whether it is negative.
std::size_t sign_at(std::string_view text, std::size_t pos, const NumberPunct &punct,
                    bool &negative) noexcept {
    negative = false;
    if (pos >= text.size()) return 0;
    if (starts_with(text, pos, punct.negative_sign)) {
        negative = true;
        return punct.negative_sign.size();
    }
    if (starts_with(text, pos, punct.positive_sign)) return punct.positive_sign.size();
    if (text[pos] == '-') {
        negative = true;
        return 1;
    }
    return text[pos] == '+' ? 1 : 0;
}

// Reads the exponent at pos ('e' or 'E', an optional sign, digits) into e;
// the bytes it takes, or 0 when there is none.
std::size_t exponent_at(std::string_view text, std::size_t pos, const NumberPunct &punct,
                        long long &e) noexcept {
    if (pos >= text.size() || (text[pos] != 'e' && text[pos] != 'E')) return 0;
    std::size_t p = pos + 1;
    bool negative = false;
    p += sign_at(text, p, punct, negative);
    const std::size_t digits_start = p;
    long long value = 0;
    while (p < text.size() && is_digit(text[p])) {
        value = value * 10 + (text[p] - '0');
        if (value > kExponentDigitsCap) value = kExponentDigitsCap;
        ++p;
    }
    if (p == digits_start) return 0;
    e = negative ? -value : value;
    return p - pos;
}

}  // namespace

NumberPunct punct_of(const NumericConventions &conv) noexcept {
    NumberPunct p;
    p.decimal_point =
        conv.decimal_point_len > 0
            ? std::string_view(conv.decimal_point, static_cast<std::size_t>(conv.decimal_point_len))
            : std::string_view(".");
    p.thousands_sep = std::string_view(
        conv.thousands_sep,
        static_cast<std::size_t>(conv.thousands_sep_len > 0 ? conv.thousands_sep_len : 0));
    p.positive_sign = std::string_view(
        conv.positive_sign,
        static_cast<std::size_t>(conv.positive_sign_len > 0 ? conv.positive_sign_len : 0));
    p.negative_sign = std::string_view(
        conv.negative_sign,
        static_cast<std::size_t>(conv.negative_sign_len > 0 ? conv.negative_sign_len : 0));
    p.group_size = conv.grouping[0];
    return p;
}

ScanResult scan_double(std::string_view text, const NumberPunct &punct,
                       ScanSyntax syntax) noexcept {
    const bool full = syntax == ScanSyntax::kWithExponent;
    bool negative = false;
    std::size_t pos = sign_at(text, 0, punct, negative);

    Mantissa mantissa;
    GroupingCheck grouping(punct.group_size);
    int digits = 0;
    bool in_fraction = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (is_digit(c)) {
            if (in_fraction) {
                mantissa.add_fraction_digit(c);
            } else {
                mantissa.add_integer_digit(c);
                grouping.digit();
            }
            ++digits;
            ++pos;
        } else if (!in_fraction && starts_with(text, pos, punct.decimal_point)) {
            in_fraction = true;
            pos += punct.decimal_point.size();
        } else if (full && !in_fraction && digits > 0 &&
                   starts_with(text, pos, punct.thousands_sep) &&
                   pos + punct.thousands_sep.size() < text.size() &&
                   is_digit(text[pos + punct.thousands_sep.size()])) {
            grouping.separator();
            pos += punct.thousands_sep.size();
        } else {
            break;
        }
    }
    if (digits == 0) return {ScanStatus::kNoNumber, 0.0, 0};
    if (!grouping.valid()) return {ScanStatus::kBadGrouping, 0.0, 0};

    if (full) {
        long long e = 0;
        const std::size_t n = exponent_at(text, pos, punct, e);
        if (n > 0) {
            mantissa.scale(e);
            pos += n;
        }
    }
    double value = 0.0;
    const ScanStatus status = mantissa.to_double(negative, value);
    if (status != ScanStatus::kOk) return {status, 0.0, 0};
    return {ScanStatus::kOk, value, pos};
}

std::size_t skip_white(std::string_view text, std::size_t pos) noexcept {
    while (pos < text.size() && is_white(text[pos])) ++pos;
    return pos;
}

double null_double() noexcept {
    return std::bit_cast<double>(~std::uint64_t{0});
}

}  // namespace tarnwick::types
