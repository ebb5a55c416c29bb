#include "cmdline/help_texts.h"

#include "platform/decimal.h"
#include "platform/i18n.h"

#include <optional>
#include <string>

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

} // namespace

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
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return translateFormat("%1$s\nPour en savoir plus : --help\n", error.what());
    });
}

} // namespace tolvane
