#include "cli/output_text.h"

#include "mapinfo/lobby_facts.h"
#include "mapinfo/map_text.h"
#include "platform/utf8.h"
#include "presentation/fact_names.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>

namespace tolvane::cli {

void putPath(nlohmann::json& object, const std::string& key, const std::string& path) {
    // By default nlohmann's dump throws on a string that is not UTF-8, so the raw path is never
    // stored.
    const std::string text = toWellFormedUtf8(path);
    object[key] = text;
    if (text != path) {
        std::string hex;
        hex.reserve(path.size() * 2);
        for (const char c : path) {
            char digits[3];
            // The cast makes byte E9 give e9; a signed char would widen to ffffffe9 and be cut to
            // ff.
            std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
            hex += digits;
        }
        object[key + "Bytes"] = hex;
    }
}

nlohmann::json tilesetNameJson(std::string_view letters) {
    const std::string_view name = letters.size() == 1 ? englishTilesetName(letters[0]) : "";
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
}

nlohmann::json lobbyFactJson(const FactColumn& column, const CatalogueFacts& facts) {
    if (!facts.lobby) {
        return nullptr;
    }
    if (column.column == "leastVersion") {
        return facts.leastVersion == 0
                   ? nlohmann::json(nullptr)
                   : nlohmann::json(gameVersionText(gameVersionOfKey(facts.leastVersion)));
    }
    return storedFactJson(column, facts);
}

nlohmann::json storedFactJson(const FactColumn& column, const CatalogueFacts& facts) {
    return std::visit(
        [&column](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, int64_t> || std::is_same_v<Value, std::string>) {
                if (column.emptyIsUnknown && value == Value{}) {
                    return nlohmann::json(nullptr);
                }
            }
            return nlohmann::json(value);
        },
        factValue(column, facts));
}

} // namespace tolvane::cli
