#pragma once

#include "mapinfo/member_reader.h"
#include "mapinfo/minimap.h"
#include "mapinfo/preview_image.h"

#include <optional>

namespace tolvane {

// The two pictures of a map, each read by a plain function over the map file at a path
// (relative to the current directory). Each opens the archive, reads the members it needs from
// that archive alone, and closes it before it returns; no state is kept between calls.

// The custom preview that the game shows in place of the minimap: "war3mapPreview.tga",
// decoded by decodeTga (usually 256 x 256). None when the file is no archive, holds no such
// member, or the member cannot be read whole or decoded.
std::optional<PreviewImage> readCustomPreview(const char* mapPath);

// The 256 x 256 minimap of "war3mapMap.blp" with the start markers of "war3map.mmp" drawn
// over it, as the main window shows it, every pixel opaque. None when the file is no archive
// or its "war3mapMap.blp" is absent or does not decode.
std::optional<PreviewImage> readMinimapPreview(const char* mapPath);

// "war3mapPreview.tga" of an archive already open, decoded; none when absent, not whole, or not
// decodable. *state, when given, receives how the member fared; a member read whole that does
// not decode is Damaged. *picture, when given, receives how the picture fared (pictureState).
// *fault, when given, receives what is wrong with a member that is there but gives no picture:
// Empty (0 bytes), Undecodable (no TGA picture), Unreadable (not read whole) or Cut (its entry or
// data lie past the end of the file); none when it is absent (or Unreached) or decoded.
std::optional<PreviewImage> readCustomPreviewMember(Archive& archive, MemberState* state = nullptr,
                                                    PictureState* picture = nullptr,
                                                    std::optional<MemberFault>* fault = nullptr);

// How a picture member fared: its MemberState, the member's size in bytes (0 when it could not
// be opened) and whether its picture decoded. Absent when there is no such member (Absent or
// Unreached) or it was read whole and holds no byte; Unreadable when it is there but not read
// whole (Damaged or Cut), or read whole and not decoded; Shown otherwise.
PictureState pictureState(MemberState state, size_t memberSize, bool decoded);

// A minimap image as a picture: the blue, green, red order turned round, alpha 255.
PreviewImage toPreviewImage(const MinimapImage& image);

} // namespace tolvane
