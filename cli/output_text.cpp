/*
 * Both functions build a new string byte by byte and keep no state between calls: visibleText
 * prepares text for the terminal, and putPath stores a path in a JSON object.
 */
#include "cli/output_text.h"

#include "mapinfo/map_text.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tolvane::cli {

std::string visibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char escape[8];
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        // A carriage return with no line feed after it reaches this test and comes out as \x0D.
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u00%02X",
                          static_cast<unsigned char>(text[i + 1]));
            shown += escape;
            // The pair C2 9B has become one escape, so its second byte must not be copied as well.
            ++i;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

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

} // namespace tolvane::cli
