// Fuzzes the code-set registry readers: the input is registry text, read into
// a list, scanned for names the way an uncached lookup reads the file, and
// cached through gl_cache_registry; the input is also tried as a locale
// specifier against that cache.
//
// Properties: no crash or out-of-bounds access; the list reader either keeps
// only well-formed names (1 to 21 lower-case printable characters) or fails
// with error 11 and keeps nothing; a scan finds the same number as the list
// for every listed name; caching fails exactly when the list reader does;
// cached lookups agree with the list; the converters answer 0 or -1 and
// write no more than their documented sizes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "gls/registry.h"
#include "tarnwick/gls_names.h"

namespace {

namespace gls = tarnwick::gls;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "registry_fuzz: %s\n", what);
    std::abort();
}

const gls::RegistryNode *first_named(const gls::RegistryNode *head, const char *name) {
    for (; head != nullptr; head = head->next) {
        if (std::strcmp(head->name, name) == 0) return head;
    }
    return nullptr;
}

void check_node(const gls::RegistryNode *node) {
    std::size_t n = std::strlen(node->name);
    if (n == 0 || n > gls::kCodesetNameMax) fail("name length");
    for (std::size_t i = 0; i < n; ++i) {
        char c = node->name[i];
        if (c <= ' ' || c >= 0x7F || (c >= 'A' && c <= 'Z')) fail("name character");
    }
    if (node->number > 0xFFFF) fail("number beyond 16 bits");
}

gls::RegistryMatch scan(std::span<const char> text, const char *name) {
    gls::RegistrySource source(text);
    return gls::scan_registry(source, gls::lower_codeset_name(name));
}

// Runs a converter on a buffer with guard bytes behind its documented size.
template <typename Call>
void check_converter(std::size_t size, Call call) {
    constexpr std::size_t kGuard = 8;
    char *out = static_cast<char *>(std::malloc(size + kGuard));
    if (out == nullptr) return;
    std::memset(out, 0x5A, size + kGuard);
    int rc = call(out);
    if (rc != 0 && rc != -1) fail("converter result");
    for (std::size_t i = size; i < size + kGuard; ++i) {
        if (out[i] != 0x5A) fail("write past the documented size");
    }
    if (rc == 0 && std::memchr(out, '\0', size) == nullptr) fail("output not terminated");
    std::free(out);
}

void check_specifier(const char *text) {
    int err = 0;
    check_converter(GL_LC_FNAME_SIZE(2),
                    [&](char *out) { return gl_lc_spec2lc_fname(&err, text, out, nullptr, "/d"); });
    check_converter(GL_LC_NORM_SIZE,
                    [&](char *out) { return gl_lc_spec2lc_norm(&err, text, out, nullptr); });
    check_converter(GL_LC_SHORT_SIZE,
                    [&](char *out) { return gl_lc_spec2lc_short(&err, text, out, nullptr); });
    check_converter(GL_LC_LONG_SIZE,
                    [&](char *out) { return gl_lc_short2lc_long(&err, text, out, nullptr); });
    check_converter(GL_LC_MSG_DNAME_SIZE, [&](char *out) {
        return gl_lc_spec2msg_dname(&err, text, out, nullptr, nullptr);
    });
    check_converter(GL_LC_PIECES_SPEC_SIZE, [&](char *out) {
        char lang_terr[GL_LC_LANGTERR_SIZE], codeset[GL_LC_CODESET_SIZE],
            modifier[GL_LC_MODIFIER_SIZE];
        if (gl_lc_fname2lc_pieces(&err, text, lang_terr, codeset, modifier) != 0) return -1;
        return gl_lc_pieces2lc_spec(&err, lang_terr, codeset, modifier, out);
    });
    (void)gl_lc_spec2cs_num(&err, text, nullptr);
}

void check_cache(const char *data, std::size_t size, const gls::RegistryNode *list, bool read_ok) {
    int fd = memfd_create("registry", 0);
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int err = 0;
    gl_cache_registry(&err, path);
    if (read_ok != (err == 0)) fail("caching and the list reader disagree");
    if (!read_ok && err != gls::kRegistryBadEntry) fail("unexpected caching error");
    int count = 0;
    for (const gls::RegistryNode *n = list; n != nullptr && count < 16; n = n->next, ++count) {
        const gls::RegistryNode *first = first_named(list, n->name);
        if (gl_cs_name2cs_num(&err, n->name, nullptr) != first->number) fail("cached lookup");
    }
    // The input itself as a specifier: its code-set names come from the cache.
    char *text = static_cast<char *>(std::malloc(size + 1));
    if (text != nullptr) {
        std::memcpy(text, data, size);
        text[size] = '\0';
        check_specifier(text);
        std::free(text);
    }
    gl_free_registry_cache();
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Keep uncached lookups away from any installed registry.
    setenv("TARNWICKDIR", "/nonexistent/tarnwick-fuzz", 1);
    unsetenv("GL_PATH");
    unsetenv("GLSLOG");
    unsetenv("GLSDEBUG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // An exactly sized copy, so reading past the input is caught.
    char *copy = static_cast<char *>(std::malloc(size == 0 ? 1 : size));
    if (copy == nullptr) return 0;
    if (size > 0) std::memcpy(copy, data, size);
    const std::span<const char> text(copy, size);

    gls::RegistrySource source(text);
    gls::RegistryNode *list = reinterpret_cast<gls::RegistryNode *>(1);
    int rc = gls::read_registry_list(source, &list);
    if (rc != 0 && rc != gls::kRegistryBadEntry) fail("unexpected reader error");
    if (rc != 0 && list != nullptr) fail("failed reading kept a list");

    int count = 0;
    for (const gls::RegistryNode *n = list; n != nullptr && count < 16; n = n->next, ++count) {
        check_node(n);
        const gls::RegistryNode *first = first_named(list, n->name);
        gls::RegistryMatch match = scan(text, n->name);
        if (match.error != 0 || match.number != first->number) fail("scan disagrees with list");
    }
    for (const char *name : {"utf8", "8859-1", "819", "c"}) {
        gls::RegistryMatch match = scan(text, name);
        if (match.error != 0 && match.error != gls::kRegistryBadName &&
            match.error != gls::kRegistryBadEntry) {
            fail("unexpected scan error");
        }
        if (match.error == 0 && rc == 0) {
            const gls::RegistryNode *first = first_named(list, name);
            if (first == nullptr || first->number != match.number)
                fail("scan found an unlisted name");
        }
    }

    check_cache(copy, size, list, rc == 0);
    gls::free_registry_list(list);
    std::free(copy);
    return 0;
}
