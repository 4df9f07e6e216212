// Locale engine: longest-match lookup in character-keyed tables, walking a
// text character by character as the multibyte and conversion code do; beside
// it the plain byte-indexed lookup that single-byte tables allow.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gls/cktable.h"

namespace {

using namespace tarnwick::gls;

void check(benchmark::State &state, bool ok) {
    if (!ok) state.SkipWithError("wrong result");
}

// Every byte is a one-byte key whose item is the byte itself.
CkTable *single_byte_table() {
    CkTable *t = nullptr;
    if (create_cktable(2, 1, 1, 0, nullptr, &t) != kGlOk) return nullptr;
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char key = static_cast<unsigned char>(b);
        unsigned char item[2];
        set_item_u16(item, static_cast<std::uint16_t>(b));
        if (insert_key(*t, &key, 1, item) != kGlOk) return nullptr;
    }
    return t;
}

// A double-byte code set: bytes below 0x80 alone, lead bytes 0x81-0xFE with
// trail bytes 0x40-0xFE; items are the character's low byte.
CkTable *double_byte_table() {
    CkTable *t = nullptr;
    if (create_cktable(2, 2, 1, 0, nullptr, &t) != kGlOk) return nullptr;
    unsigned char item[2];
    for (unsigned b = 0; b < 0x80; ++b) {
        const unsigned char key = static_cast<unsigned char>(b);
        set_item_u16(item, static_cast<std::uint16_t>(b));
        if (insert_key(*t, &key, 1, item) != kGlOk) return nullptr;
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const unsigned char key[2] = {static_cast<unsigned char>(lead),
                                          static_cast<unsigned char>(trail)};
            set_item_u16(item, static_cast<std::uint16_t>(trail));
            if (insert_key(*t, key, 2, item) != kGlOk) return nullptr;
        }
    }
    return t;
}

// Random text of the double-byte code set, about half of it two-byte characters.
std::vector<unsigned char> double_byte_text(std::size_t chars) {
    std::mt19937 rng(7);
    std::vector<unsigned char> text;
    for (std::size_t i = 0; i < chars; ++i) {
        if (rng() % 2 == 0) {
            text.push_back(static_cast<unsigned char>(rng() % 0x80));
        } else {
            text.push_back(static_cast<unsigned char>(0x81 + rng() % (0xFE - 0x81 + 1)));
            text.push_back(static_cast<unsigned char>(0x40 + rng() % (0xFE - 0x40 + 1)));
        }
    }
    return text;
}

std::vector<unsigned char> all_bytes_text(std::size_t n) {
    std::vector<unsigned char> text(n);
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<unsigned char>(i * 37 + 11);
    return text;
}

// Sum of the items of every character; zero on a walk that fails.
std::uint64_t walk(const CkTable &t, const std::vector<unsigned char> &text) {
    std::uint64_t sum = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const CkMatch m = match_prefix(t, text.data() + pos, text.size() - pos);
        if (m.item == nullptr) return 0;
        sum += item_u16(m.item);
        pos += m.length;
    }
    return sum;
}

std::uint64_t expected_sum(const std::vector<unsigned char> &text, bool double_byte) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (double_byte && text[i] >= 0x81) ++i;
        sum += text[i];
    }
    return sum;
}

void BM_match_single_byte(benchmark::State &state) {
    CkTable *t = single_byte_table();
    const auto text = all_bytes_text(4096);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        sum = walk(*t, text);
        benchmark::DoNotOptimize(sum);
    }
    check(state, t != nullptr && sum == expected_sum(text, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    free_cktable(t);
}
BENCHMARK(BM_match_single_byte);

// Peer: the root item indexed by the byte, as single-byte conversion does.
void BM_root_item_single_byte(benchmark::State &state) {
    CkTable *t = single_byte_table();
    const auto text = all_bytes_text(4096);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        sum = 0;
        for (unsigned char b : text) sum += item_u16(root_item(*t, b));
        benchmark::DoNotOptimize(sum);
    }
    check(state, t != nullptr && sum == expected_sum(text, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    free_cktable(t);
}
BENCHMARK(BM_root_item_single_byte);

void BM_match_double_byte(benchmark::State &state) {
    CkTable *t = double_byte_table();
    const auto text = double_byte_text(4096);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        sum = walk(*t, text);
        benchmark::DoNotOptimize(sum);
    }
    check(state, t != nullptr && sum == expected_sum(text, true));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    free_cktable(t);
}
BENCHMARK(BM_match_double_byte);

}  // namespace
