#include "presentation/display_name.h"

#include "platform/visible_text.h"

namespace tolvane {

std::string displayName(std::string_view name) {
    return visibleText(name);
}

} // namespace tolvane
