#include "presentation/numbers.h"

#include "platform/i18n.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tolvane {

namespace {

// One row per language with a catalogue, and French. The separators, decimal marks and the
// least grouping are the ones the Unicode locale data gives each language (Spanish and Polish
// leave a four-digit number whole); the dates are its short numeric dates with a four-digit
// year and the 24-hour clock, but English's, which is the ISO form.
constexpr std::array<NumberForm, 9> NumberForms = {{
    {"fr", "\u202f", ",", 1, "dd/MM/yyyy HH:mm"},
    {"en", ",", ".", 1, "yyyy-MM-dd HH:mm"},
    {"de", ".", ",", 1, "dd.MM.yyyy HH:mm"},
    {"es", ".", ",", 2, "d/M/yyyy H:mm"},
    {"pt_BR", ".", ",", 1, "dd/MM/yyyy HH:mm"},
    {"pl", "\u00a0", ",", 2, "dd.MM.yyyy HH:mm"},
    {"ru", "\u00a0", ",", 1, "dd.MM.yyyy HH:mm"},
    {"zh_CN", ",", ".", 1, "yyyy/M/d HH:mm"},
    {"ko", ",", ".", 1, "yyyy. M. d. HH:mm"},
}};

constexpr uint64_t Kibi = 1024;

// `value` in decimal, at least `count` digits wide, zeros in front.
std::string paddedDigits(int value, size_t count) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(count), value);
    return digits;
}

} // namespace

const NumberForm& numberForm(std::string_view language) {
    const auto found =
        std::find_if(NumberForms.begin(), NumberForms.end(),
                     [&](const NumberForm& form) { return form.language == language; });
    return found != NumberForms.end() ? *found : NumberForms[1];
}

std::string groupedNumber(uint64_t number, std::string_view language) {
    const NumberForm& form = numberForm(language);
    const std::string digits = std::to_string(number);
    if (digits.size() < 3 + static_cast<size_t>(form.minimumGrouping)) {
        return digits;
    }
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += form.groupSeparator;
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string groupedNumber(uint64_t number) {
    return groupedNumber(number, currentLanguage());
}

std::string decimalText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 6);
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    const auto scaled = static_cast<uint64_t>(std::llround(std::max(value, 0.0) * double(scale)));
    const std::string language = currentLanguage();
    std::string text = groupedNumber(scaled / scale, language);
    if (decimals > 0) {
        text += numberForm(language).decimalMark;
        text += paddedDigits(static_cast<int>(scaled % scale), static_cast<size_t>(decimals));
    }
    return text;
}

std::string fileSizeText(uint64_t bytes) {
    if (bytes < Kibi) {
        return translatePluralFormat("%1$s octet", "%1$s octets", bytes, groupedNumber(bytes));
    }
    // The units, each 1024 times the one before.
    static constexpr std::array<const char*, 3> Units = {
        translatableText("%1$s Ko"), translatableText("%1$s Mo"), translatableText("%1$s Go")};
    size_t unitIndex = 0;
    uint64_t unit = Kibi;
    uint64_t whole = 0;
    uint64_t tenths = 0;
    while (true) {
        whole = bytes / unit;
        tenths = (bytes % unit * 10 + unit / 2) / unit;
        if (tenths == 10) {
            ++whole;
            tenths = 0;
        }
        // 1023.96 KiB is 1.0 MiB, not 1024.0 KiB.
        if (whole < Kibi || unitIndex + 1 == Units.size()) {
            break;
        }
        ++unitIndex;
        unit *= Kibi;
    }
    const std::string language = currentLanguage();
    const std::string number = groupedNumber(whole, language) +
                               std::string(numberForm(language).decimalMark) +
                               std::to_string(tenths);
    return translateFormat(Units[unitIndex], number);
}

std::string dateText(const std::tm& local, std::string_view language) {
    const std::string_view pattern = numberForm(language).datePattern;
    std::string text;
    for (size_t i = 0; i < pattern.size();) {
        const char letter = pattern[i];
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == letter) {
            ++count;
        }
        switch (letter) {
        case 'd':
            text += paddedDigits(local.tm_mday, count);
            break;
        case 'M':
            text += paddedDigits(local.tm_mon + 1, count);
            break;
        case 'y':
            text += paddedDigits(local.tm_year + 1900, count);
            break;
        case 'H':
            text += paddedDigits(local.tm_hour, count);
            break;
        case 'm':
            text += paddedDigits(local.tm_min, count);
            break;
        default:
            text.append(count, letter);
            break;
        }
        i += count;
    }
    return text;
}

std::string dateText(std::time_t moment) {
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr) {
        return std::string();
    }
    return dateText(local, currentLanguage());
}

} // namespace tolvane
