// Byte, string and packed-form primitives behind the C functions of
// tarnwick/primitives.h.
//
// Vocabulary: a "C string" is NUL-terminated; a "field" is a fixed number of
// bytes with no terminator, padded on the right with blanks (0x20); a
// "VARCHAR field" is one length byte followed by a field. Comparisons answer
// -1, 0 or 1, comparing bytes as unsigned unless a function says otherwise.
//
// Pointers are trusted: callers at the C boundary pass non-null pointers and
// fields that really are as long as stated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tarnwick/tcb.h"

namespace tarnwick::base {

// ---- C strings --------------------------------------------------------------

// First byte of s that, read as a signed char, equals c; null when none. The
// terminating NUL is never found, so c == 0 gives null.
const char *find_signed_byte(const char *s, int c) noexcept;

// Byte-wise comparison up to the first difference or the common NUL.
int compare_cstrings(const char *a, const char *b) noexcept;

// As compare_cstrings, with every byte first mapped through lower_map (256
// entries, indexed by the unsigned byte).
int compare_cstrings_folded(const char *a, const char *b, const unsigned char *lower_map) noexcept;

// Word equality over at most n bytes: a NUL and a blank both end a word, so
// "abc def" equals "abc". True when the first n bytes match, or when both
// words end at the same offset before n. n <= 0 compares nothing: true.
bool words_equal(const char *a, const char *b, int n) noexcept;

// Value of the leading decimal digits of s, wrapping modulo 2^32; 0 when s
// does not start with a digit.
uint32_t leading_decimal_value(const char *s) noexcept;

// ---- Fields -------------------------------------------------------------------

// -1, 0 or 1 from the first differing byte of two equally long areas.
int compare_bytes(const unsigned char *a, const unsigned char *b, std::size_t len) noexcept;

// SQL CHAR comparison: the shorter field counts as padded with blanks, so a
// byte below 0x20 in the longer field's tail sorts before the padding.
int compare_char_fields(std::string_view a, std::string_view b) noexcept;

// Length of the field without its trailing 0x20 bytes.
std::size_t trimmed_length(std::string_view field) noexcept;

// Length of the field without its trailing blanks under the client locale
// (null: single-byte rules). A multibyte locale trims its blank characters
// that are not controls; an invalid or cut sequence ends the walk.
std::size_t field_length(std::string_view field, const gl_locale_t *client_locale) noexcept;

// True when every byte, read as a signed char, equals c (true when empty).
bool range_filled(std::string_view bytes, int c) noexcept;

// Writes the C string src (null: the empty text) into the field: its bytes up
// to the NUL, cut at the field's width, then blanks. src may overlap field.
void store_char_field(const char *src, std::span<char> field) noexcept;

// Writes src as a VARCHAR of the field's width at dst (dst[0] the length byte,
// dst[1 .. width] the field). The length byte records the bytes stored,
// min(strlen(src), width), in its low 8 bits, so a loader never reads past the
// field. A null src writes the NULL VARCHAR, the two bytes 0x01 0x00.
void store_varchar(const char *src, char *dst, std::size_t width) noexcept;

// ---- Packed numbers -----------------------------------------------------------

// Byte order of a stored SMALLFLOAT or FLOAT: the host's IEEE image as it sits
// in memory, or the IEEE image most significant byte first.
enum class FloatOrder { kHost, kBigEndian };

// The network functions' flag: 1 asks for big-endian images, anything else for
// the host's order.
constexpr FloatOrder float_order_from_flag(int flag) noexcept {
    return flag == 1 ? FloatOrder::kBigEndian : FloatOrder::kHost;
}

int32_t load_int32_be(std::span<const unsigned char, 4> src) noexcept;
void store_int32_be(int32_t value, std::span<unsigned char, 4> dst) noexcept;
void store_int16_host(uint16_t value, std::span<unsigned char, 2> dst) noexcept;

float load_single(std::span<const unsigned char, 4> src, FloatOrder order) noexcept;
void store_single(float value, std::span<unsigned char, 4> dst, FloatOrder order) noexcept;
double load_double(std::span<const unsigned char, 8> src, FloatOrder order) noexcept;
void store_double(double value, std::span<unsigned char, 8> dst, FloatOrder order) noexcept;

// The NULL images: every byte 0xFF (whatever the byte order).
bool is_float_null(std::span<const unsigned char> image) noexcept;

}  // namespace tarnwick::base
