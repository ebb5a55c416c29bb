#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace tolvane {

// Counts, file sizes and dates as the user's language writes them. Each language Tolvane
// speaks has its row in one table (numbers.cpp), so that the form is the same on every system,
// whichever locales it has installed; a language without a row writes them as English does.
// The window's own Qt formatting takes the same forms from QLocale for the language in use.

// How a language writes numbers and dates.
struct NumberForm {
    std::string_view language;       // as currentLanguage() names it: "fr", "pt_BR"
    std::string_view groupSeparator; // between groups of three digits (UTF-8)
    std::string_view decimalMark;    // before the tenths of a size
    int minimumGrouping;             // the fewest digits in front of a first separator: with 2,
                                     // "1234" stays whole and "12 345" is grouped
    std::string_view datePattern;    // d, dd day, M, MM month, yyyy year, H, HH hours, mm minutes
};

// The form of `language` ("fr", "de", "zh_CN"), English's for a language without a row.
const NumberForm& numberForm(std::string_view language);

// A count with its digits in groups of three: "1 000 525" in French (a narrow no-break space,
// U+202F), "1,000,525" in English, "1.000.525" in German; in the language in use when
// `language` is left out.
std::string groupedNumber(uint64_t number, std::string_view language);
std::string groupedNumber(uint64_t number);

// A measure of zero or more with `decimals` digits after the decimal mark (0 to 6), rounded to
// the nearest, its whole part grouped, in the language in use: "12,3" in French, "1,234.5" in
// English.
std::string decimalText(double value, int decimals);

// A file's size in the language in use: in bytes below 1 KiB ("512 octets", "1 octet"), else
// in KiB, MiB or GiB with one decimal, rounded to the nearest ("1,5 Mo", "1.5 MB").
std::string fileSizeText(uint64_t bytes);

// A date and time as `language` writes it, with 24 hours: "05/03/2024 14:07" in French,
// "2024-03-05 14:07" in English (the form every English reader takes the same way),
// "05.03.2024 14:07" in German. `local` is a broken-down local time (localtime_r).
std::string dateText(const std::tm& local, std::string_view language);
// The moment in the local time zone, in the language in use; empty when it cannot be broken
// down.
std::string dateText(std::time_t moment);

} // namespace tolvane
