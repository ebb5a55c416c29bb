#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Puts CLI11's own words in the language in use (platform/i18n.h): the labels of the help
// ("Usage", "OPTIONS", "REQUIRED"...), the options' section, the subcommands' section, the help
// flag and the line after a usage error, which starts with the program's name ("tolvane-cli: ").
// Call it on the program's App before adding options and subcommands: they take these over when
// they are made.
void useTranslatedHelpTexts(CLI::App& app);

// Makes `option` take a whole number from `low` to `high`, saying so in the help and refusing
// any other value, in the language in use.
void acceptWholeNumbers(CLI::Option& option, uint64_t low, uint64_t high);

// Makes `option` take one of `values`, listed in the help and refusing any other value in the
// language in use. The values themselves are words of the command line, never translated.
void acceptOneOf(CLI::Option& option, const std::vector<std::string>& values);

// How acceptOneOf refuses text, which is none of values: "« x » n'est pas l'une des valeurs
// {a,b,c}", in the language in use.
std::string notOneOfText(std::string_view text, const std::vector<std::string>& values);

// A word an option takes and the value it stands for: a table of them is the one home of an
// option's values, for its check (acceptOneOf(option, namesOf(table))) and its lookup.
template <typename T> struct NamedValue {
    std::string_view name;
    T value;
};

// The names of table, in its order.
template <typename T> std::vector<std::string> namesOf(std::span<const NamedValue<T>> table) {
    std::vector<std::string> names;
    for (const NamedValue<T>& entry : table) {
        names.emplace_back(entry.name);
    }
    return names;
}

// The value of table named name; none when no entry has that name.
template <typename T>
std::optional<T> valueNamed(std::span<const NamedValue<T>> table, std::string_view name) {
    for (const NamedValue<T>& entry : table) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

} // namespace tolvane
