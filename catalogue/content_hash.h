#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The content hash of the file at path: XXH3 128-bit over its bytes, as 32 lower-case hex
// digits. No value when the file cannot be read.
std::optional<std::string> contentHash(const std::string& path);

// The content hash of the file at path while it still has the size and modification time it
// was read with; no value when it has others (it changed since) or cannot be read.
std::optional<std::string> contentHashIfUnchanged(const std::string& path, int64_t size,
                                                  int64_t mtimeNs);

// A content's identity in the catalogue is its content hash, or, for a file that no other file
// can be a copy of (no other catalogued file has its size, and no content of its size carries a
// tag or a rating), a partial identity: its size and modification time, which cost no reading.
// It is completed (replaced by the content hash) the moment the file must be compared. A partial
// identity starts with '~', which a content hash never does.
std::string partialIdentity(int64_t size, int64_t mtimeNs);
bool isPartialIdentity(std::string_view identity);

// The partial identity of the file at path, read with this size and time; no value when the
// file cannot be opened for reading (it has no identity then, as for contentHash).
std::optional<std::string> readablePartialIdentity(const std::string& path, int64_t size,
                                                   int64_t mtimeNs);

} // namespace tolvane
