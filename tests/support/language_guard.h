#pragma once

#include "platform/i18n.h"

#include <string>
#include <string_view>

namespace tolvane::test {

// Puts the language in use back, when the guard goes out of scope, to the one in use when it
// was made, so that a test that fails while it shows another language leaves none behind.
class LanguageGuard {
  public:
    LanguageGuard() : saved_(currentLanguage()) {}
    // Also uses language from now on; used() says whether its catalogue was found.
    explicit LanguageGuard(std::string_view language)
        : saved_(currentLanguage()), used_(useLanguage(language)) {}
    ~LanguageGuard() { useLanguage(saved_); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

    bool used() const { return used_; }

  private:
    std::string saved_;
    bool used_ = true;
};

} // namespace tolvane::test
