#include "mapinfo/trigger_strings.h"

#include <climits>
#include <optional>

namespace tolvane {
namespace {

constexpr std::string_view ReferencePrefix = "TRIGSTR_";
constexpr std::string_view LabelPrefix = "STRING ";

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number after the reference prefix, read as strtol reads it in base 10 (saturating at
// the limits of long).
long parseEntryNumber(std::string_view digits) {
    size_t i = 0;
    while (i < digits.size() && isCSpace(digits[i])) {
        ++i;
    }
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
        negative = digits[i] == '-';
        ++i;
    }
    unsigned long magnitude = 0;
    const unsigned long limit =
        negative ? static_cast<unsigned long>(LONG_MAX) + 1 : static_cast<unsigned long>(LONG_MAX);
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        const unsigned long digit = static_cast<unsigned long>(digits[i] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (negative) {
        return magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude);
    }
    return static_cast<long>(magnitude);
}

// A cursor over the lines of the file: each line ends in LF, CR LF, or the end of the file.
struct Line {
    std::string_view content; // without its line break
    size_t next;              // where the following line starts
};

Line lineAt(std::string_view file, size_t start) {
    const size_t feed = file.find('\n', start);
    const size_t end = feed == std::string_view::npos ? file.size() : feed;
    std::string_view content = file.substr(start, end - start);
    if (!content.empty() && content.back() == '\r') {
        content.remove_suffix(1);
    }
    return {content, feed == std::string_view::npos ? file.size() : feed + 1};
}

// Position just past the first occurrence of label whose digits end their line, if any.
std::optional<size_t> findLabelEnd(std::string_view file, std::string_view label) {
    for (size_t found = file.find(label); found != std::string_view::npos;
         found = file.find(label, found + 1)) {
        const size_t end = found + label.size();
        if (end < file.size() && (file[end] == '\n' || file[end] == '\r')) {
            return end;
        }
    }
    return std::nullopt;
}

// The text of the entry whose label ends at labelEnd, if its "{" and "}" lines are there.
std::optional<std::string_view> entryText(std::string_view file, size_t labelEnd) {
    Line line = lineAt(file, labelEnd); // the rest of the label line: empty
    do {
        if (line.next >= file.size()) {
            return std::nullopt;
        }
        line = lineAt(file, line.next);
    } while (line.content.empty() || line.content.starts_with("//"));
    if (line.content != "{") {
        return std::nullopt;
    }
    const size_t textStart = line.next;
    for (size_t lineStart = textStart; lineStart < file.size();) {
        const Line candidate = lineAt(file, lineStart);
        if (candidate.content == "}") {
            size_t textEnd = lineStart;
            if (textEnd > textStart && file[textEnd - 1] == '\n') {
                --textEnd;
                if (textEnd > textStart && file[textEnd - 1] == '\r') {
                    --textEnd;
                }
            }
            return file.substr(textStart, textEnd - textStart);
        }
        lineStart = candidate.next;
    }
    return std::nullopt;
}

std::string cutTo(std::string_view text, size_t capacity) {
    return std::string(text.substr(0, capacity == 0 ? 0 : capacity - 1));
}

} // namespace

TriggerStrings TriggerStrings::fromBlock(std::span<const uint8_t> block) {
    const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
    return {text.substr(0, text.find('\0'))};
}

std::string resolveTriggerString(std::string_view text, const TriggerStrings* strings,
                                 size_t capacity) {
    if (strings == nullptr || !text.starts_with(ReferencePrefix)) {
        return cutTo(text, capacity);
    }
    const long number = parseEntryNumber(text.substr(ReferencePrefix.size()));
    const std::string label = std::string(LabelPrefix) + std::to_string(number);
    const std::optional<size_t> labelEnd = findLabelEnd(strings->text, label);
    if (!labelEnd) {
        return cutTo(text, capacity);
    }
    const std::optional<std::string_view> entry = entryText(strings->text, *labelEnd);
    return cutTo(entry ? *entry : text, capacity);
}

} // namespace tolvane
