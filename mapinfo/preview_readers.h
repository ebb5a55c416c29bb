#pragma once

#include "mapinfo/map_source.h"
#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"
#include "mapinfo/preview_image.h"

#include <optional>

namespace tolvane {

// "war3mapPreview.tga" of an open archive, the custom preview that the game shows in place of
// the minimap, and how it fared.
struct CustomPreview {
    std::optional<PreviewImage> picture; // decoded by decodeTga; none when absent, not read whole,
                                         // or not decodable
    MemberState member = MemberState::Absent;  // how the member fared; one read whole that does
                                               // not decode is Damaged
    PictureState shown = PictureState::Absent; // how the picture fared (pictureState)
    // What is wrong with a member that is there but gives no picture: Empty (0 bytes),
    // Undecodable (no TGA picture), Unreadable (not read whole, or Refused) or Cut (its entry or
    // data lie past the end of the file); none when it is absent (or Unreached) or decoded.
    std::optional<MemberFault> fault;
};

// Reads and decodes "war3mapPreview.tga" from the map alone (for an archive, the other open
// archives are not looked into).
CustomPreview readCustomPreviewMember(const MapSource& source);

// How a picture member fared: its MemberState, the member's size in bytes (0 when it could not
// be opened) and whether its picture decoded. Absent when there is no such member (Absent or
// Unreached) or it was read whole and holds no byte; Unreadable when it is there but not read
// whole (Damaged or Cut), or read whole and not decoded; Shown otherwise.
PictureState pictureState(MemberState state, size_t memberSize, bool decoded);

// A minimap image as a picture: the blue, green, red order turned round, alpha 255.
PreviewImage toPreviewImage(const MinimapImage& image);

} // namespace tolvane
