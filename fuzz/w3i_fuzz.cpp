// Input: a 32-bit length field, then the "war3map.w3i" member (the field modulo the bytes left
// + 1), then the "war3map.wts" member (the rest). The texts are walked, resolved through the
// trigger strings and shown as the summary shows them, with and without the trigger strings;
// the lobby (slots and forces) is read after them, and its layout and least version derived.

#include "fuzz/fuzz_input.h"
#include "mapinfo/info_texts.h"
#include "mapinfo/lobby.h"
#include "mapinfo/lobby_facts.h"
#include "mapinfo/map_text.h"
#include "mapinfo/replace_all.h"
#include "mapinfo/trigger_strings.h"
#include "platform/utf8.h"
#include "presentation/summary_texts.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    const std::vector<std::string> together =
        resolveTriggerStrings(texts.texts, strings, ResolvedTextCapacity);
    for (size_t i = 0; i < InfoTextCount; ++i) {
        require(together[i] == resolveTriggerString(texts.texts[i], strings, ResolvedTextCapacity),
                "texts resolved together come out as each alone");
    }
    for (const InfoTextLabel& place : InfoTextLabels) {
        const std::string_view text = texts[place.text];
        const std::string resolved = resolveTriggerString(text, strings, ResolvedTextCapacity);
        require(resolved.size() < ResolvedTextCapacity, "a resolved text fits its buffer");
        const std::string shown = shownMapText(place.prefix, text, strings);
        require(shown.size() <= MaxShownText, "a shown text is cut");
        require(toWellFormedUtf8(shown) == shown, "a shown text is well-formed UTF-8");
    }
}

void requireShownName(const std::string& name) {
    require(name.size() <= MaxShownText, "a name is cut");
    require(toWellFormedUtf8(name) == name, "a name is well-formed UTF-8");
}

void readTheLobby(std::span<const uint8_t> w3i, const InfoTexts& texts,
                  const TriggerStrings* strings) {
    const LobbyReading reading = readLobby(w3i, texts, strings);
    require(reading.lobby.has_value() != reading.fault.has_value(), "a lobby or a fault");
    if (!reading.lobby) {
        return;
    }
    const MapLobby& lobby = *reading.lobby;
    require(lobby.playerSlots.size() <= MaxPlayerSlots, "the slots are within the limit");
    require(lobby.forces.size() <= MaxForces, "the forces are within the limit");
    for (const PlayerSlot& slot : lobby.playerSlots) {
        require(slot.player <= MaxPlayerNumber, "a player number is within the limit");
        const std::optional<size_t> force = lobby.forceOf(slot);
        require(force ? *force < lobby.forces.size() : lobby.forces.empty(),
                "a slot belongs to a force when there is one");
        requireShownName(slot.name);
    }
    for (const Force& force : lobby.forces) {
        requireShownName(force.name);
    }
    const TeamLayout layout = teamLayout(lobby);
    require(layout.users + layout.computers <= lobby.playerSlots.size(), "the counts add up");
    uint32_t inTeams = 0;
    for (const uint32_t users : layout.teams) {
        inTeams += users;
    }
    require(layout.kind != LayoutKind::Teams || inTeams == layout.users, "every user is in a team");
    require(!layoutKey(layout).empty(), "a layout has a key");
    require(layoutOfKey(layoutKey(layout), layout.computers) == layout,
            "a layout's key and computers give it back, as the catalogue keeps it");
    require(!shownLayout(layout).empty(), "a layout has a text");
    if (const std::optional<LeastVersion> least = leastGameVersion(lobby)) {
        require(!gameVersionText(least->version).empty(), "a version has a text");
        require(gameVersionOfKey(gameVersionKey(least->version)) == least->version,
                "a least version survives the catalogue's key");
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
    readTheLobby(w3i, texts, &strings);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tolvane::fuzz::runTarget(data, size, MaxInput, fuzzOne);
}
