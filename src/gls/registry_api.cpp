// C entry points of the code-set registry.
#include <cstring>

#include "gls/registry.h"
#include "gls/util.h"
#include "tarnwick/gls_names.h"

// Callers outside C++ see GL_NO_CODESET, and the build fails if it ever differs from the value
// returned for an unknown name.
static_assert(GL_NO_CODESET == tarnwick::gls::kNoCodeset);

extern "C" {

TARNWICK_API uint16_t gl_cs_name2cs_num(void *err, const char *name,
                                        const char *registry) noexcept {
    if (name == nullptr) {
        tarnwick::gls::set_error(err, tarnwick::gls::kRegistryBadName);
        return tarnwick::gls::kNoCodeset;
    }
    // At most kCodesetNameMax bytes are read, so a longer or unterminated name is looked up by its
    // first kCodesetNameMax characters only.
    const std::string_view text(name, ::strnlen(name, tarnwick::gls::kCodesetNameMax));
    return tarnwick::gls::codeset_number(err, text, registry);
}

TARNWICK_API void gl_cache_registry(void *err, const char *registry) noexcept {
    tarnwick::gls::cache_registry(err, registry);
}

TARNWICK_API void gl_free_registry_cache(void) noexcept {
    tarnwick::gls::free_registry_cache();
}

}  // extern "C"
