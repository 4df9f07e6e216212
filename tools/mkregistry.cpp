// Writes the installation's code-set registry from the library's built-in
// name table (with the code sets this installation ships marked).
//
// Usage: tarnwick_mkregistry OUTPUT
#include <cstdio>

#include "gls/registry.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "tarnwick_mkregistry");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = tarnwick::gls::write_registry(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: write failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
