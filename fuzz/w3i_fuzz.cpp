// Input: a 32-bit length field, then the "war3map.w3i" member (the field modulo the bytes left
// + 1), then the "war3map.wts" member (the rest). The texts are walked, resolved through the
// trigger strings and shown as the summary shows them, with and without the trigger strings.

#include "fuzz/fuzz_input.h"
#include "mapinfo/info_texts.h"
#include "mapinfo/map_text.h"
#include "mapinfo/replace_all.h"
#include "mapinfo/trigger_strings.h"
#include "presentation/summary_texts.h"

#include <span>
#include <string>
#include <string_view>

namespace {

using namespace tolvane;
using tolvane::fuzz::require;

constexpr size_t MaxInput = 1u << 18;
// A shown text is cut to ReplaceAllLimit bytes before its ill-formed bytes become U+FFFD, three
// bytes each.
constexpr size_t MaxShownText = 3 * ReplaceAllLimit;

bool liesWithin(std::string_view text, std::span<const uint8_t> member) {
    const auto* first = reinterpret_cast<const uint8_t*>(text.data());
    return text.empty() ||
           (first >= member.data() && first + text.size() <= member.data() + member.size());
}

void showAll(const InfoTexts& texts, const TriggerStrings* strings) {
    for (const InfoTextLabel& place : InfoTextLabels) {
        const std::string_view text = texts[place.text];
        const std::string resolved = resolveTriggerString(text, strings, ResolvedTextCapacity);
        require(resolved.size() < ResolvedTextCapacity, "a resolved text fits its buffer");
        const std::string shown = shownMapText(place.prefix, text, strings);
        require(shown.size() <= MaxShownText, "a shown text is cut");
        require(toWellFormedUtf8(shown) == shown, "a shown text is well-formed UTF-8");
    }
}

// One input, once the entry has taken it.
void fuzzOne(tolvane::fuzz::InputReader& input) {
    const uint32_t lengthField = input.le32();
    const std::span<const uint8_t> rest = input.rest();
    const std::span<const uint8_t> w3i = rest.first(lengthField % (rest.size() + 1));
    const std::string_view wtsMember = fuzz::InputReader::asText(rest.subspan(w3i.size()));

    const InfoTexts texts = walkInfoTexts(w3i);
    for (const std::string_view text : texts.texts) {
        require(liesWithin(text, w3i), "a text lies within the member");
        require(text.find('\0') == std::string_view::npos, "a text ends at its terminator");
    }
    // The summary's trigger strings: the member up to its first zero byte.
    const TriggerStrings strings{wtsMember.substr(0, wtsMember.find('\0'))};
    showAll(texts, &strings);
    showAll(texts, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
