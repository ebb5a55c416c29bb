#include "cmdline/help_texts.h"

#include "platform/decimal.h"
#include "platform/i18n.h"
#include "platform/visible_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

namespace {

// CLI11's label keys, each with the French text shown for it.
struct HelpLabel {
    const char* key;
    const char* french;
};
constexpr HelpLabel HelpLabels[] = {
    // TRANSLATORS: the start of the help's usage line, "Usage: tolvane-cli [OPTIONS]...".
    {"Usage", translatableText("Utilisation")},
    {"OPTIONS", translatableText("OPTIONS")},
    {"SUBCOMMAND", translatableText("COMMANDE")},
    {"SUBCOMMANDS", translatableText("COMMANDES")},
    {"Positionals", translatableText("Arguments")},
    {"REQUIRED", translatableText("OBLIGATOIRE")},
    // TRANSLATORS: the kinds of value an option takes, in capitals.
    {"TEXT", translatableText("TEXTE")},
    {"UINT", translatableText("ENTIER")},
    {"INT", translatableText("ENTIER")},
    {"Env", translatableText("Variable")},
    {"Needs", translatableText("Exige")},
    {"Excludes", translatableText("Exclut")},
};

bool takeSuffix(std::string_view& text, std::string_view suffix) {
    if (!text.ends_with(suffix)) {
        return false;
    }
    text.remove_suffix(suffix.size());
    return true;
}

bool takePrefix(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// The words after CLI11's "The following argument(s) ... not expected: ", which lists them
// last first; in the order they were given.
std::string unexpectedArguments(std::string_view listed, size_t& count) {
    std::vector<std::string_view> words;
    for (size_t start = 0; start <= listed.size();) {
        const size_t end = std::min(listed.find(' ', start), listed.size());
        words.push_back(listed.substr(start, end - start));
        start = end + 1;
    }
    count = words.size();
    std::string joined;
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        joined.append(joined.empty() ? "" : " ").append(*word);
    }
    return joined;
}

// A usage error as CLI11 words it, in the language in use: the kinds that a person makes on
// these programs' command lines (an unknown argument, a missing one, an option without its
// value) are said again through the translation calls; any other keeps CLI11's words, which
// name what was wrong.
std::string usageErrorText(const CLI::Error& error) {
    std::string_view text = error.what();
    const std::string name = error.get_name();
    // CLI11 names an ExtrasError after the command it belongs to, not after its kind.
    if (takePrefix(text, "The following argument was not expected: ") ||
        takePrefix(text, "The following arguments were not expected: ")) {
        size_t count = 0;
        const std::string words = unexpectedArguments(text, count);
        return translatePluralFormat("argument inattendu : %1$s", "arguments inattendus : %1$s",
                                     count, words);
    }
    if (name == "RequiredError") {
        if (text == "A subcommand is required") {
            return translate("une commande est nécessaire");
        }
        if (takeSuffix(text, " is required")) {
            return translateFormat("%1$s est nécessaire", text);
        }
    } else if (name == "ArgumentMismatch") {
        // "NAME: N required TYPE missing": an option given without its value.
        const size_t colon = text.find(": ");
        std::string_view rest = colon == std::string_view::npos ? "" : text.substr(colon + 2);
        const size_t space = rest.find(' ');
        const std::optional<uint64_t> count = space == std::string_view::npos
                                                  ? std::nullopt
                                                  : parseWholeNumber(rest.substr(0, space));
        if (count && rest.substr(space).starts_with(" required ") && rest.ends_with(" missing")) {
            return translatePluralFormat("%1$s attend %2$s valeur", "%1$s attend %2$s valeurs",
                                         *count, text.substr(0, colon), *count);
        }
    } else if (name == "ConversionError") {
        // "Could not convert: NAME = VALUE": a flag given a value.
        if (takePrefix(text, "Could not convert: ")) {
            const size_t equals = text.find(" = ");
            if (equals != std::string_view::npos) {
                return translateFormat("%1$s ne prend pas la valeur « %2$s »",
                                       text.substr(0, equals), text.substr(equals + 3));
            }
        }
    }
    return std::string(error.what());
}

// The values as the help and the refusal list them: "{a,b,c}".
std::string listedValues(const std::vector<std::string>& values) {
    std::string listed;
    for (const std::string& value : values) {
        listed.append(listed.empty() ? "{" : ",").append(value);
    }
    return listed.append("}");
}

} // namespace

void acceptOneOf(CLI::Option& option, const std::vector<std::string>& values) {
    option.type_name(translate("TEXTE"));
    option.check(CLI::Validator(
        [values](const std::string& text) {
            if (std::find(values.begin(), values.end(), text) != values.end()) {
                return std::string();
            }
            return notOneOfText(text, values);
        },
        listedValues(values)));
}

std::string notOneOfText(std::string_view text, const std::vector<std::string>& values) {
    return translateFormat("« %1$s » n'est pas l'une des valeurs %2$s", text, listedValues(values));
}

void acceptWholeNumbers(CLI::Option& option, uint64_t low, uint64_t high) {
    option.type_name(translate("ENTIER"));
    option.check(CLI::Validator(
        [low, high](const std::string& text) {
            const std::optional<uint64_t> value = parseWholeNumber(text);
            if (value && *value >= low && *value <= high) {
                return std::string();
            }
            return translateFormat("« %1$s » n'est pas un entier de %2$s à %3$s", text, low, high);
        },
        translateFormat("de %1$s à %2$s", low, high)));
}

void useTranslatedHelpTexts(CLI::App& app) {
    for (const HelpLabel& label : HelpLabels) {
        app.get_formatter()->label(label.key, translate(label.french));
    }
    app.option_defaults()->group(translate("Options"));
    app.group(translate("Commandes"));
    app.set_help_flag("-h,--help", translate("Afficher cette aide et quitter"));
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        // Named after the program, as its other messages are, whichever subcommand failed.
        while (failed->get_parent() != nullptr) {
            failed = failed->get_parent();
        }
        return failed->get_name() + ": " +
               translateFormat("%1$s\nPour en savoir plus : --help\n",
                               visibleText(usageErrorText(error)));
    });
}

} // namespace tolvane
