#include "platform/i18n.h"

#include "platform/process_paths.h"

#include <clocale>
#include <cstdlib>
#include <libintl.h>
#include <optional>
#include <sys/stat.h>

namespace tolvane {

namespace {

// The catalogues' name: share/locale/<language>/LC_MESSAGES/tolvane.mo.
constexpr const char* Domain = "tolvane";

// The language of every user whose language has no catalogue.
constexpr std::string_view FallbackLanguage = "en";

// Chosen at start, before any thread reads it.
std::string languageInUse(SourceLanguage);

bool isSourceLanguageInUse() {
    return languageInUse == SourceLanguage;
}

// An unset variable and one set to nothing both come back empty, so the resolution treats them
// alike.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Empty entries are dropped: "fr::en" gives "fr" and "en". The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> splitList(std::string_view list) {
    std::vector<std::string_view> entries;
    size_t start = 0;
    while (start <= list.size()) {
        // Without a further ':' find() returns npos, which min() turns into the end of the list;
        // start then moves past the size and ends the loop.
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) {
            entries.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return entries;
}

// "pt_BR.UTF-8@euro" without its codeset and modifier: "pt_BR".
std::string_view withoutCodeset(std::string_view entry) {
    return entry.substr(0, entry.find_first_of(".@"));
}

// The language of a locale name: "pt" for "pt_BR.UTF-8".
std::string_view languagePart(std::string_view entry) {
    const std::string_view base = withoutCodeset(entry);
    return base.substr(0, base.find('_'));
}

// Also true for "C.UTF-8", whose codeset is cut off before the comparison.
bool isNoLanguage(std::string_view entry) {
    const std::string_view language = languagePart(entry);
    return language.empty() || language == "C" || language == "POSIX";
}

// The language an entry stands for: French, or a catalogue by its full name or its language.
std::optional<std::string> matchEntry(std::string_view entry,
                                      const std::vector<std::string>& catalogued) {
    const std::string_view base = withoutCodeset(entry);
    const std::string_view language = languagePart(entry);
    if (language == SourceLanguage) {
        return std::string(SourceLanguage);
    }
    // The full name is tried against the whole catalogue list before the bare language, so "pt_BR"
    // prefers a "pt_BR" catalogue to a "pt" one, whichever is listed first.
    for (const std::string_view candidate : {base, language}) {
        for (const std::string& name : catalogued) {
            if (!candidate.empty() && name == candidate) {
                return name;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> firstMatch(std::string_view list,
                                      const std::vector<std::string>& catalogued) {
    for (const std::string_view entry : splitList(list)) {
        if (std::optional<std::string> match = matchEntry(entry, catalogued)) {
            return match;
        }
    }
    return std::nullopt;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The languages with a catalogue beside the executable, among those the build made.
std::vector<std::string> cataloguedLanguages() {
    std::vector<std::string> found;
    for (const std::string_view language : splitList(TOLVANE_CATALOGUED_LANGUAGES)) {
        if (!catalogueFolder(language).empty()) {
            found.emplace_back(language);
        }
    }
    return found;
}

} // namespace

LanguageEnvironment languageEnvironment() {
    // The values fill the structure by position, so they must stay in the order of its fields.
    return {variable("TOLVANE_LANGUAGE"), variable("LANGUAGE"), variable("LC_ALL"),
            variable("LC_MESSAGES"), variable("LANG")};
}

std::string resolveLanguage(const LanguageEnvironment& environment,
                            const std::vector<std::string>& catalogued) {
    // Once this override is set the other variables are not consulted, even when none of its
    // entries match.
    if (!environment.tolvaneLanguage.empty()) {
        return firstMatch(environment.tolvaneLanguage, catalogued)
            .value_or(std::string(FallbackLanguage));
    }
    std::string_view locale = environment.lcAll;
    if (locale.empty()) {
        locale = environment.lcMessages;
    }
    if (locale.empty()) {
        locale = environment.lang;
    }
    // Only the exact names stop here. "C.UTF-8" goes on, so LANGUAGE can still choose a language
    // for it; if nothing there matches, isNoLanguage() below gives French.
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return std::string(SourceLanguage);
    }
    if (std::optional<std::string> match = firstMatch(environment.language, catalogued)) {
        return *match;
    }
    if (isNoLanguage(locale)) {
        return std::string(SourceLanguage);
    }
    return matchEntry(locale, catalogued).value_or(std::string(FallbackLanguage));
}

// Returns the folder that holds the language folders, the form bindtextdomain() expects, not the
// path of the catalogue itself.
std::string catalogueFolder(std::string_view language) {
    const std::string localeDir = TOLVANE_LOCALE_DIR;
    const std::string member = "/" + std::string(language) + "/LC_MESSAGES/" + Domain + ".mo";
    if (localeDir.starts_with('/')) {
        return isRegularFile(localeDir + member) ? localeDir : std::string();
    }
    std::string folder = executablePath();
    // For /opt/t/bin/app this tries /opt/t/bin, /opt/t and /opt in turn, and stops before the
    // root. An empty executable path tries nothing.
    for (size_t slash = folder.rfind('/'); slash != std::string::npos && slash > 0;
         slash = folder.rfind('/')) {
        folder.resize(slash);
        const std::string candidate = folder + "/" + localeDir;
        if (isRegularFile(candidate + member)) {
            return candidate;
        }
    }
    return {};
}

void startTranslations() {
    const std::string language = resolveLanguage(languageEnvironment(), cataloguedLanguages());
    // A failure needs no handling here, since useLanguage() then leaves French in use.
    useLanguage(language);
}

bool useLanguage(std::string_view language) {
    languageInUse = SourceLanguage;
    if (language == SourceLanguage) {
        return true;
    }
    const std::string folder = catalogueFolder(language);
    if (folder.empty() || ::bindtextdomain(Domain, folder.c_str()) == nullptr ||
        ::bind_textdomain_codeset(Domain, "UTF-8") == nullptr) {
        return false;
    }
    const std::string name(language);
    if (::setenv("LANGUAGE", name.c_str(), 1) != 0) {
        return false;
    }
    // gettext ignores LANGUAGE in the "C" locale.
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    const std::string messages = current == nullptr ? std::string("C") : std::string(current);
    const char* wanted = messages == "C" || messages == "POSIX" ? "C.UTF-8" : messages.c_str();
    if (std::setlocale(LC_MESSAGES, wanted) == nullptr) {
        return false;
    }
    // gettext keeps the translations it looked up under the locale's name, which a change of
    // LANGUAGE alone leaves as it was (English, then German, both under "C.UTF-8"). Setting the
    // default domain again, even to the one in use, makes it look them up anew.
    if (::textdomain(::textdomain(nullptr)) == nullptr) {
        return false;
    }
    languageInUse = name;
    return true;
}

std::string currentLanguage() {
    return languageInUse;
}

const char* translate(const char* french) {
    return isSourceLanguageInUse() ? french : ::dgettext(Domain, french);
}

const char* translateInContext(const char* context, const char* french) {
    if (isSourceLanguageInUse()) {
        return french;
    }
    // The catalogue keys such a text by its context, a byte 4 and the text.
    const std::string key = std::string(context) + '\004' + french;
    const char* found = ::dgettext(Domain, key.c_str());
    return found == key.c_str() ? french : found;
}

const char* translatePlural(const char* frenchOne, const char* frenchMany, uint64_t count) {
    if (isSourceLanguageInUse()) {
        return count > 1 ? frenchMany : frenchOne;
    }
    // ngettext takes an unsigned long: a count past it is "many" in every language.
    const unsigned long shown =
        count > static_cast<uint64_t>(~0UL) ? ~0UL : static_cast<unsigned long>(count);
    return ::dngettext(Domain, frenchOne, frenchMany, shown);
}

// The pattern is read once from left to right and inserted arguments are not scanned again, so a
// "%1$s" inside an argument's text stays as it is. "%2$s: %1$s" with "a" and "b" gives "b: a".
std::string formatText(std::string_view pattern, std::initializer_list<TextArgument> arguments) {
    std::string text;
    text.reserve(pattern.size());
    for (size_t at = 0; at < pattern.size();) {
        if (pattern[at] != '%') {
            text += pattern[at++];
            continue;
        }
        if (at + 1 < pattern.size() && pattern[at + 1] == '%') {
            text += '%';
            at += 2;
            continue;
        }
        // "%N$s": digits, a dollar, s or d.
        size_t end = at + 1;
        size_t number = 0;
        while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9' &&
               number <= arguments.size()) {
            number = number * 10 + static_cast<size_t>(pattern[end] - '0');
            ++end;
        }
        const bool directive = end > at + 1 && end + 1 < pattern.size() && pattern[end] == '$' &&
                               (pattern[end + 1] == 's' || pattern[end + 1] == 'd');
        if (directive && number >= 1 && number <= arguments.size()) {
            text += arguments.begin()[number - 1].text();
            at = end + 2;
        } else {
            // Only the '%' is copied; the characters after it are then read as ordinary text,
            // which leaves "%0$s" or a lone final '%' unchanged.
            text += pattern[at++];
        }
    }
    return text;
}

} // namespace tolvane
