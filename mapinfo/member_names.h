#pragma once

namespace tolvane {

// The members of a map's archive that Tolvane reads, by their stored names.
inline constexpr char InfoMember[] = "war3map.w3i";           // texts and facts
inline constexpr char TriggerStringsMember[] = "war3map.wts"; // the texts' TRIGSTR_ references
inline constexpr char MinimapMember[] = "war3mapMap.blp";     // the minimap, a JPEG picture
inline constexpr char StartIconsMember[] = "war3map.mmp";     // the start locations' icons
inline constexpr char CustomPreviewMember[] = "war3mapPreview.tga"; // the author's own picture

} // namespace tolvane
