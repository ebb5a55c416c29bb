#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// The member names held by a "(listfile)" member: names separated by line ends (CR, LF),
// semicolons or zero bytes, in their order, empty ones dropped.
std::vector<std::string> listfileNames(const std::vector<uint8_t>& content);

} // namespace tolvane
