// The platform's locale of a name, from the locales the data tests compile
// into the build tree (LOCPATH); null when it was not compiled.
#pragma once

#include <locale.h>
#include <stdlib.h>

namespace tarnwick::mklco::test {

class PlatformLocale {
  public:
    explicit PlatformLocale(const char *name) {
        setenv("LOCPATH", TARNWICK_MKLCO_LOCPATH, 1);
        loc_ = newlocale(LC_ALL_MASK, name, nullptr);
    }
    ~PlatformLocale() {
        if (loc_ != nullptr) freelocale(loc_);
    }
    PlatformLocale(const PlatformLocale &) = delete;
    PlatformLocale &operator=(const PlatformLocale &) = delete;
    locale_t get() const { return loc_; }

  private:
    locale_t loc_ = nullptr;
};

}  // namespace tarnwick::mklco::test
