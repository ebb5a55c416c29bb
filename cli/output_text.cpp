#include "cli/output_text.h"

#include "mapinfo/map_text.h"
#include "platform/utf8.h"
#include "presentation/fact_names.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tolvane::cli {

void putPath(nlohmann::json& object, const std::string& key, const std::string& path) {
    const std::string text = toWellFormedUtf8(path);
    object[key] = text;
    if (text != path) {
        std::string hex;
        hex.reserve(path.size() * 2);
        for (const char c : path) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
            hex += digits;
        }
        object[key + "Bytes"] = hex;
    }
}

nlohmann::json tilesetNameJson(std::string_view letters) {
    const std::string_view name = letters.size() == 1 ? tilesetName(letters[0]) : "";
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
}

} // namespace tolvane::cli
