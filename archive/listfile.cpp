/*
 * Gathers bytes into a name until a separator ends it, in one pass over the content.
 */
#include "archive/listfile.h"

namespace tolvane {

std::vector<std::string> listfileNames(const std::vector<uint8_t>& content) {
    std::vector<std::string> names;
    std::string name;
    for (uint8_t c : content) {
        if (c == '\r' || c == '\n' || c == ';' || c == 0) {
            // For "a", CR, LF, the LF finds name already empty and adds nothing.
            if (!name.empty()) {
                names.push_back(name);
            }
            name.clear();
        } else {
            name.push_back(static_cast<char>(c));
        }
    }
    if (!name.empty()) {
        names.push_back(name);
    }
    return names;
}

} // namespace tolvane
