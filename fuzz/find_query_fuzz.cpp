// Input: a find's text, whole. Either the text is refused for its length or its count of words
// (and then the query builder refuses it too), or the builder's query is a list of quoted
// prefix terms, each a word of the text, at most MaxQueryWords of them, which the full-text
// index of a catalogue takes without an error.

#include "catalogue/catalogue.h"
#include "fuzz/fuzz_input.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

// Past the bound on a find's bytes, so that refusals are reached too.
constexpr size_t MaxInput = 4 * tolvane::MaxQueryBytes;

// The query's terms, each '"' + word + "\"*" and one blank between two; false when the query
// is not so made.
bool termsOf(std::string_view query, std::string_view text, size_t& count) {
    count = 0;
    while (!query.empty()) {
        if (count > 0) {
            if (query.front() != ' ') {
                return false;
            }
            query.remove_prefix(1);
        }
        const size_t end = query.find("\"*");
        if (!query.starts_with('"') || end == std::string_view::npos || end < 2) {
            return false;
        }
        const std::string_view word = query.substr(1, end - 1);
        if (word.find('"') != std::string_view::npos || text.find(word) == std::string_view::npos) {
            return false;
        }
        query.remove_prefix(end + 2);
        ++count;
    }
    return true;
}

void fuzzOne(tolvane::fuzz::InputReader& input) {
    using tolvane::fuzz::require;
    static const tolvane::fuzz::ScratchFolder folder;
    static tolvane::Catalogue catalogue((folder.path() / "catalogue.sqlite").string());
    const std::string_view text = input.asText(input.rest());
    const std::optional<std::string> problem = tolvane::queryTextProblem(text);
    require(text.size() <= tolvane::MaxQueryBytes || problem, "a text past the bound is refused");
    std::string query;
    try {
        query = tolvane::ftsQueryOf(text);
    } catch (const tolvane::CatalogueQueryTooLong&) {
        require(problem.has_value(), "the builder refuses only what is said to be refused");
        return;
    }
    require(!problem, "the builder takes what is said to be taken");
    size_t count = 0;
    require(termsOf(query, text, count), "the query is the text's words, each a quoted prefix");
    require(count <= tolvane::MaxQueryWords, "the query has at most MaxQueryWords words");
    tolvane::CatalogueQuery find;
    find.text = std::string(text);
    try {
        catalogue.findIds(find);
    } catch (const tolvane::CatalogueError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        require(false, "the full-text index takes the query");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
