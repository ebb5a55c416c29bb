/*
 * Splits inputs by their first five characters: plain paths are copied through, while the rest go
 * to uriparser and are rebuilt as a path segment by segment. The parsed URI holds pointers into
 * the text it was parsed from, so that string has to outlive both it and the views taken from it.
 * Each segment is decoded only after the split, so an escaped slash can't pass for a separator.
 */
#include "thumbnailer/input_uri.h"

#include "platform/ascii_case.h"

#include <cstring>
#include <uriparser/Uri.h>

namespace tolvane {
namespace {

constexpr std::string_view FileScheme = "file";
constexpr std::string_view LocalHost = "localhost";

std::string_view textOf(const UriTextRangeA& range) {
    if (range.first == nullptr || range.afterLast == nullptr) {
        return {};
    }
    return {range.first, static_cast<size_t>(range.afterLast - range.first)};
}

// A parsed URI, freed when it goes.
class ParsedUri {
  public:
    explicit ParsedUri(const std::string& text)
        : parsed_(uriParseSingleUriA(&uri_, text.c_str(), nullptr) == URI_SUCCESS) {}
    ~ParsedUri() {
        if (parsed_) {
            uriFreeUriMembersA(&uri_);
        }
    }
    ParsedUri(const ParsedUri&) = delete;
    ParsedUri& operator=(const ParsedUri&) = delete;

    bool parsed() const { return parsed_; }
    const UriUriA& uri() const { return uri_; }

  private:
    // Declared before parsed_, whose initializer fills it: in the other order, the {} here would
    // come after the parse.
    UriUriA uri_{};
    bool parsed_;
};

// One path segment with its escapes decoded; no value when it decodes to a "/" or a zero byte.
std::optional<std::string> decodedSegment(std::string_view escaped) {
    std::string segment(escaped);
    // Decoding never lengthens the text, so it fits in place: "a%20b" shrinks from 5 characters to
    // 3. URI_FALSE keeps a "+" as it is.
    const char* end = uriUnescapeInPlaceExA(segment.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    segment.resize(static_cast<size_t>(end - segment.data()));
    // The explicit length 2 keeps the zero byte in the searched set.
    if (segment.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return std::nullopt;
    }
    return segment;
}

std::optional<std::string> pathOfFileUri(const std::string& text) {
    const ParsedUri parsed(text);
    if (!parsed.parsed()) {
        return std::nullopt;
    }
    const UriUriA& uri = parsed.uri();
    const std::string_view host = textOf(uri.hostText);
    if (!equalIgnoringAsciiCase(textOf(uri.scheme), FileScheme) ||
        !(host.empty() || equalIgnoringAsciiCase(host, LocalHost)) || uri.query.first != nullptr ||
        uri.fragment.first != nullptr) {
        return std::nullopt;
    }
    std::string path;
    for (const UriPathSegmentA* segment = uri.pathHead; segment != nullptr;
         segment = segment->next) {
        const std::optional<std::string> name = decodedSegment(textOf(segment->text));
        if (!name) {
            return std::nullopt;
        }
        path += '/';
        path += *name;
    }
    // Without segments the loop adds nothing, which means the root.
    return path.empty() ? std::string("/") : path;
}

} // namespace

std::optional<std::string> localPathOf(std::string_view input) {
    // The length test comes first so that the index 4 below is in range; a bare "file" is a path.
    if (input.size() >= FileScheme.size() + 1 &&
        equalIgnoringAsciiCase(input.substr(0, FileScheme.size()), FileScheme) &&
        input[FileScheme.size()] == ':') {
        return pathOfFileUri(std::string(input));
    }
    return std::string(input);
}

} // namespace tolvane
