#pragma once

// The texts a person reads, in the user's language, through GNU gettext.
//
// Every such text is written in the sources in French, the language Tolvane was designed with,
// and passed through one of the calls below, which return it in the language chosen at start:
// French gives the text as written, another language its translation from the catalogue
// share/locale/<language>/LC_MESSAGES/tolvane.mo (from po/<language>.po), or the French text
// where the catalogue lacks it. A text with parts that vary is one whole format string whose
// arguments are numbered, "%1$s" for the first, so that a translation can put them in another
// order; "%%" is a percent sign.
//
// Until startTranslations() or useLanguage() has chosen another language, every text is French:
// the tests of the layers check the French texts without depending on the environment.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tolvane {

// The language the sources are written in.
inline constexpr std::string_view SourceLanguage = "fr";

// The environment's say on the language, as the variables hold it (empty when unset).
struct LanguageEnvironment {
    std::string tolvaneLanguage; // TOLVANE_LANGUAGE: Tolvane's own override
    std::string language;        // LANGUAGE: a ':'-separated list of preferred languages
    std::string lcAll;           // LC_ALL
    std::string lcMessages;      // LC_MESSAGES
    std::string lang;            // LANG
};

// The variables as the process has them.
LanguageEnvironment languageEnvironment();

// The language for the environment, as the platform resolves it: TOLVANE_LANGUAGE when set;
// otherwise the messages' locale is the first of LC_ALL, LC_MESSAGES and LANG that is set, and
// without one, or when it is "C" or "POSIX", the language is French (LANGUAGE is then ignored,
// as gettext ignores it); otherwise the first entry of LANGUAGE, else the locale itself. An
// entry ("fr_CA.UTF-8", "pt_BR", "de") stands for French when its language is French, and for a
// language of `catalogued` when it names one, with or without its country ("pt_BR", then "pt");
// the first entry that stands for one of them wins. Any other language gives English.
std::string resolveLanguage(const LanguageEnvironment& environment,
                            const std::vector<std::string>& catalogued);

// Chooses the language from the process's environment (resolveLanguage() over the catalogues
// found beside the executable) and uses it. Call once at the start of main, before any thread
// starts and after anything that sets the locale (QApplication's construction does).
void startTranslations();

// Uses `language` ("fr" or one with a catalogue) from now on; false, and French, when its
// catalogue is not found. For another language, the process's LANGUAGE is set to it, as gettext
// reads it there, and a messages' locale of "C" becomes "C.UTF-8", where gettext honours it.
bool useLanguage(std::string_view language);

// The language in use: "fr" or the name of a catalogue ("en").
std::string currentLanguage();

// The folder of the catalogues, share/locale under the first folder above the executable's
// that holds one for `language`: the install prefix, or the build tree. Empty when none does.
std::string catalogueFolder(std::string_view language);

// A text, in the language in use. The result lives as long as the process.
const char* translate(const char* french);

// A text whose French is the same as that of another text with another meaning ("Annuler":
// give up a dialog, or undo a command), told apart for the translators by context.
const char* translateInContext(const char* context, const char* french);

// Marks a text that a table holds, for the catalogues; it is translated where it is shown,
// with translate().
constexpr const char* translatableText(const char* french) {
    return french;
}

// The form of a text for `count` things: `frenchOne` for 0 and 1, `frenchMany` above, in
// French; the catalogue's own rule in another language.
const char* translatePlural(const char* frenchOne, const char* frenchMany, uint64_t count);

// One argument of a format string, as text: strings as they are, whole numbers in decimal.
class TextArgument {
  public:
    TextArgument(std::string_view text) : text_(text) {}
    TextArgument(const std::string& text) : text_(text) {}
    TextArgument(const char* text) : text_(text) {}
    template <typename Number>
    requires std::is_integral_v<Number> TextArgument(Number number)
        : text_(std::to_string(number)) {}

    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// `pattern` with "%N$s" (or "%N$d") replaced by argument N, counted from 1, and "%%" by "%". A
// directive whose argument is missing stays as it is.
std::string formatText(std::string_view pattern, std::initializer_list<TextArgument> arguments);

// translate(french) formatted with `arguments`.
template <typename... Arguments>
std::string translateFormat(const char* french, const Arguments&... arguments) {
    return formatText(translate(french), {TextArgument(arguments)...});
}

// translatePlural() formatted with `arguments`; the count is usually one of them.
template <typename... Arguments>
std::string translatePluralFormat(const char* frenchOne, const char* frenchMany, uint64_t count,
                                  const Arguments&... arguments) {
    return formatText(translatePlural(frenchOne, frenchMany, count), {TextArgument(arguments)...});
}

} // namespace tolvane
