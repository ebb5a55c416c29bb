#include "mapinfo/trigger_strings.h"

#include <algorithm>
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

// The label of the entry a reference names: "STRING " and its number.
std::string labelOf(std::string_view reference) {
    return std::string(LabelPrefix) +
           std::to_string(parseEntryNumber(reference.substr(ReferencePrefix.size())));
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
    const std::optional<size_t> labelEnd = findLabelEnd(strings->text, labelOf(text));
    if (!labelEnd) {
        return cutTo(text, capacity);
    }
    const std::optional<std::string_view> entry = entryText(strings->text, *labelEnd);
    return cutTo(entry ? *entry : text, capacity);
}

std::vector<std::string> resolveTriggerStrings(std::span<const std::string_view> texts,
                                               const TriggerStrings* strings, size_t capacity) {
    // The digits of each label wanted ("12" for "STRING 12"), for the texts that are references
    // while trigger strings are given; waiting lists those whose label is not found yet.
    std::vector<std::string> digits(texts.size());
    std::vector<size_t> waiting;
    std::vector<std::optional<size_t>> labelEnds(texts.size());
    size_t longest = 0;
    for (size_t i = 0; strings != nullptr && i < texts.size(); ++i) {
        if (texts[i].starts_with(ReferencePrefix)) {
            digits[i] = labelOf(texts[i]).substr(LabelPrefix.size());
            longest = std::max(longest, digits[i].size());
            waiting.push_back(i);
        }
    }
    // Every occurrence of a label starts with an occurrence of its prefix, and a label whose
    // digits end their line is one whose digits are all that follows the prefix on that line:
    // going through the prefixes in order finds each label's first such occurrence, as
    // findLabelEnd does.
    const std::string_view file = strings != nullptr ? strings->text : std::string_view();
    for (size_t found = waiting.empty() ? std::string_view::npos : file.find(LabelPrefix);
         found != std::string_view::npos && !waiting.empty();
         found = file.find(LabelPrefix, found + 1)) {
        const size_t start = found + LabelPrefix.size();
        size_t lineEnd = start;
        while (lineEnd < file.size() && lineEnd - start <= longest && file[lineEnd] != '\n' &&
               file[lineEnd] != '\r') {
            ++lineEnd;
        }
        if (lineEnd == file.size() || lineEnd - start > longest) {
            continue;
        }
        const std::string_view token = file.substr(start, lineEnd - start);
        std::erase_if(waiting, [&](size_t i) {
            const bool matches = token == digits[i];
            if (matches) {
                labelEnds[i] = lineEnd;
            }
            return matches;
        });
    }
    std::vector<std::string> resolved;
    resolved.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::optional<std::string_view> entry =
            labelEnds[i] ? entryText(file, *labelEnds[i]) : std::nullopt;
        resolved.push_back(cutTo(entry ? *entry : texts[i], capacity));
    }
    return resolved;
}

} // namespace tolvane
