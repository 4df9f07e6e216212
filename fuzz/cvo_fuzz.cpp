// Fuzzes the reader of conversion files, from an exactly sized heap copy
// read both as memory and as a stream; a file that loads is written again
// and converts a few texts with output space sweeps.
//
// Properties: no crash, leak or out-of-bounds access; both readings agree;
// a failure is 3, 8, 11 or 21 with nothing handed out; a loaded object is
// consistent (tables, lengths, converter choice) and its description writes
// a text that reads back and writes the same text again; conversions answer
// 0 or -1 with 1, 7 or 14, keep their counts, never write past the space,
// and with less space convert a prefix of what they convert with more.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gls/conv.h"

namespace {

using namespace tarnwick::gls;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "cvo_fuzz: %s\n", what);
    std::abort();
}

struct ConvDeleter {
    void operator()(gl_conv *cv) const { free_conv(cv); }
};
using Conv = std::unique_ptr<gl_conv, ConvDeleter>;

std::string write(const gl_conv &cv) {
    const CvoDescription d = describe_conv(cv);
    CkTextOut out;
    const GlError e = write_cvo(d, out);
    if (e == kGlNoMemory) return {};
    if (e != kGlOk) fail("a loaded object cannot be written");
    return std::string(out.data(), out.size());
}

void check_object(const gl_conv &cv) {
    if (cv.table == nullptr) fail("no table");
    if (cv.target_max_len < 1 || cv.target_max_len > kCvMaxTargetLen) fail("target length");
    if ((cv.source_stateful != 0) != (cv.shifted_table != nullptr)) fail("shifted table");
    if (!std::isfinite(cv.expansion) || cv.expansion < 0) fail("expansion");
    if (cv.table->item_size != static_cast<std::size_t>(cv.target_max_len) + 1) fail("item size");
    const bool stateful = cv.source_stateful != 0 || cv.target_stateful != 0;
    if (stateful != (cv.kind == CvKind::kStateful)) fail("stateful converter");
    if ((cv.sb_table != nullptr) != (cv.kind == CvKind::kSingleByte && cv.sb_table_flag == 0)) {
        fail("single-byte table");
    }
    if (cv.convert == nullptr) fail("no converter");
}

struct Run {
    int ret;
    int error;
    std::string out;
    std::size_t consumed;
};

Run convert(gl_conv *cv, const std::string &text, std::size_t space, bool counting) {
    std::unique_ptr<char[]> in(new char[text.size() + 1]);
    std::memcpy(in.get(), text.data(), text.size());
    std::unique_ptr<char[]> out(new char[space + 1]);
    std::memset(out.get(), 0x5a, space + 1);
    const char *p = in.get();
    int left = static_cast<int>(text.size());
    char *o = out.get();
    int room = static_cast<int>(space);
    int subst = -1;
    cv->error = 0;
    const int ret = gl_cv_mconv(cv, nullptr, &p, &left, counting ? nullptr : &o, &room, &subst);
    const int error = gl_errno(cv);
    if (ret != 0 && ret != -1) fail("result");
    if (ret == -1 && error != 1 && error != 7 && error != 14) fail("error code");
    if (subst != 0 && subst != 1) fail("substitution indicator");
    const auto consumed = static_cast<std::size_t>(p - in.get());
    if (consumed > text.size() || static_cast<std::size_t>(left) != text.size() - consumed) {
        fail("input count");
    }
    if (ret == 0 && left != 0) fail("success before the end");
    if (room < 0 || static_cast<std::size_t>(room) > space) fail("output count");
    const std::size_t produced = space - static_cast<std::size_t>(room);
    if (!counting && static_cast<std::size_t>(o - out.get()) != produced) fail("output pointer");
    if (out[space] != 0x5a) fail("written past the space");
    return Run{ret, ret == 0 ? 0 : error,
               counting ? std::string(produced, '\0') : std::string(out.get(), produced), consumed};
}

void sweep(gl_conv *cv, const std::string &text) {
    const std::size_t full_space = text.size() * 16 + 32;
    const Run full = convert(cv, text, full_space, false);
    const Run counted = convert(cv, text, full_space, true);
    if (counted.ret != full.ret || counted.error != full.error ||
        counted.consumed != full.consumed || counted.out.size() != full.out.size()) {
        fail("counting differs from writing");
    }
    if (full.error == 14) fail("no room with room for everything");
    for (std::size_t space : {0, 1, 2, 3, 4, 5, 7, 8, 13, 16}) {
        const Run r = convert(cv, text, space, false);
        if (r.consumed > full.consumed || full.out.compare(0, r.out.size(), r.out) != 0) {
            fail("less space converts more, or something else");
        }
        if (r.consumed < full.consumed && (r.ret != -1 || r.error != 14)) {
            fail("stopped early without error 14");
        }
        if (r.consumed == full.consumed && (r.ret != full.ret || r.error != full.error)) {
            fail("different ending at the same place");
        }
    }
}

void check_loaded(gl_conv *cv, const std::uint8_t *data, std::size_t size) {
    check_object(*cv);
    const std::string first = write(*cv);
    if (!first.empty()) {
        gl_conv *again = nullptr;
        const GlError e = load_cvo(first.data(), first.size(), &again);
        if (e == kGlOk) {
            Conv owner(again);
            if (write(*again) != first) fail("second write differs");
        } else if (e != kGlNoMemory) {
            fail("written text does not read back");
        }
    }
    std::string all_bytes(256, '\0');
    for (int i = 0; i < 256; ++i) all_bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    sweep(cv, all_bytes);
    sweep(cv, std::string(reinterpret_cast<const char *>(data), size < 48 ? size : 48));
    sweep(cv, std::string(reinterpret_cast<const char *>(data) + size - (size < 24 ? size : 24),
                          size < 24 ? size : 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;  // fmemopen refuses an empty buffer
    // An exactly sized copy, so reading past the input is caught.
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), data, size);

    // The stream reading is the one files get.
    std::FILE *stream = fmemopen(copy.get(), size, "r");
    if (stream == nullptr) return 0;
    gl_conv *from_stream = nullptr;
    const GlError e = load_cvo(stream, &from_stream);
    std::fclose(stream);
    Conv owner(from_stream);
    if (e != kGlOk) {
        if (from_stream != nullptr) fail("object handed out on failure");
        if (e != kGlNoMemory && e != kGlNotFound && e != kGlBadFile && e != kGlKeyTooLong) {
            fail("unexpected error");
        }
    }

    // The memory reading agrees wherever the shifted-state table plays no
    // part: a memory source of the table reader does not hand back the byte
    // it looked ahead at the end of a table, so what follows the first table
    // may read differently.
    gl_conv *from_memory = nullptr;
    const GlError em = load_cvo(copy.get(), size, &from_memory);
    Conv memory_owner(from_memory);
    if (e == kGlNotFound && em != kGlNotFound) fail("memory reading passes a bad header");
    if (e == kGlOk && from_stream->source_stateful == 0 &&
        (em != kGlOk || write(*from_memory) != write(*from_stream))) {
        fail("memory and stream objects differ");
    }
    if (e == kGlOk) check_loaded(from_stream, data, size);
    return 0;
}
