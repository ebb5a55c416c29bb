#include "mapinfo/replace_all.h"

#include <algorithm>

namespace tolvane {

void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement,
                size_t skip) {
    if (pattern.empty()) {
        return;
    }
    std::string result;
    size_t cursor = 0;
    for (size_t found = text.find(pattern, cursor); found != std::string::npos;
         found = text.find(pattern, cursor)) {
        result.append(text, cursor, found - cursor);
        result.append(replacement);
        cursor = std::min(found + skip, text.size());
    }
    result.append(text, cursor, std::string::npos);
    if (result.size() > ReplaceAllLimit) {
        result.resize(ReplaceAllLimit);
    }
    text = std::move(result);
}

} // namespace tolvane
