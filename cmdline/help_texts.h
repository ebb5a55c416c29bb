#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// Puts CLI11's own words in the language in use (platform/i18n.h): the labels of the help
// ("Usage", "OPTIONS", "REQUIRED"...), the options' section, the subcommands' section, the help
// flag and the line after a usage error. Call it on the program's App before adding options and
// subcommands: they take these over when they are made.
void useTranslatedHelpTexts(CLI::App& app);

// Makes `option` take a whole number from `low` to `high`, saying so in the help and refusing
// any other value, in the language in use.
void acceptWholeNumbers(CLI::Option& option, uint64_t low, uint64_t high);

// Makes `option` take one of `values`, listed in the help and refusing any other value in the
// language in use. The values themselves are words of the command line, never translated.
void acceptOneOf(CLI::Option& option, const std::vector<std::string>& values);

} // namespace tolvane
