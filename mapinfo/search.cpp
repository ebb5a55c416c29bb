#include "mapinfo/search.h"

#include "archive/archive.h"
#include "mapinfo/info_texts.h"
#include "mapinfo/legacy_text.h"
#include "mapinfo/map_source.h"
#include "mapinfo/member_names.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/trigger_strings.h"
#include "platform/ascii_case.h"
#include "platform/utf8.h"

#include <optional>

namespace tolvane {

std::string searchKey(std::string_view text, LetterCase letters) {
    const std::string_view searched = text.substr(0, SearchTextLimit);
    return letters == LetterCase::Ascii ? upperCaseAscii(searched) : foldLetterCase(searched);
}

bool textHolds(std::string_view key, const std::string& text, LetterCase letters) {
    const std::string compared =
        letters == LetterCase::Ascii ? upperCaseAscii(text) : foldLetterCase(text);
    return compared.find(key) != std::string::npos;
}

bool mapTextContains(const char* mapPath, std::string_view key, SearchField field,
                     LetterCase letters) {
    const MapSource source(mapPath);
    if (!source) {
        return false;
    }
    std::optional<MemberBlock> wts = readMember(source, TriggerStringsMember, 1);
    std::optional<TriggerStrings> strings;
    if (wts) {
        strings = TriggerStrings::fromBlock(wts->bytes);
    }
    bool found = false;
    if (std::optional<MemberBlock> w3i = readMember(source, InfoMember, 0)) {
        const InfoTexts texts = walkInfoTexts(w3i->bytes);
        const std::string resolved =
            resolveTriggerString(texts[static_cast<InfoText>(field)], strings ? &*strings : nullptr,
                                 SearchBufferCapacity);
        found = letters == LetterCase::Ascii
                    ? textHolds(key, resolved)
                    : textHolds(key, decodeLegacyText(resolved), LetterCase::Every);
    }
    return found;
}

} // namespace tolvane
