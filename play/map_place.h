#pragma once

#include <string>

namespace tolvane {

// Where the game finds a map. The game loads the map that "-loadfile" names, as a path under
// its own folder: a map inside the game's "Maps" folder is named where it is; any other map is
// first copied into "Maps/Download", the folder where the game keeps the maps it fetched. A map
// is a map file or a folder map (a folder the caller found to be one): a folder map is copied
// whole, its regular files and folders, links and special files left out.

// Why a map has no place for the game.
enum class PlaceFailure {
    None,
    MapUnreadable, // the map cannot be read (errno says why)
    LeavesMaps,    // "Maps/Download" is a link that leads out of the game's "Maps" folder, or
                   // nowhere: nothing is copied there
    NoFreeName,    // the map's name and every "Name (n)" a copy may take are taken there
    CopyFailed,    // the copy cannot be made (errno says why)
};

// A map's place for the game, as worked out before anything is copied.
struct MapPlace {
    // The "-loadfile" argument: the map's path relative to the game's folder, with "\"
    // separators ("Maps\Download\Arena.w3x").
    std::string loadFile;
    // Where the map is to be copied ("<game>/Maps/Download/<name>"); empty when the game reads
    // it where it is, or when a file with the same content is there already.
    std::string copyTo;
    // The game's "Maps/Download" folder, once looked for.
    std::string downloadFolder;
};

// Works out where the game is to find the map at mapPath; copies nothing. The copy keeps the
// map's name unless an entry has it in "Maps/Download" already: it then takes the first of
// "Name (2).w3x", "Name (3).w3x"... that is free or holds the same content (a regular file with
// its bytes, for a folder map a folder with the same files: sameFolderContent). Names
// are looked at without following links: a link, even one that leads nowhere, takes its name.
// "Maps" may be a link (to the collection, say), but "Maps/Download" must lead to a folder
// inside the folder "Maps" leads to, so that the copy lands only where the game reads it.
PlaceFailure planMapPlace(const std::string& gameFolder, const std::string& mapPath,
                          MapPlace& place);

// Copies the map into place.copyTo when planned, creating "Maps/Download" as needed: the copy
// is written beside its final name, flushed and renamed into place, never over a file that
// appeared there meanwhile (the copy then takes the next free name, and place says where it
// went). Nothing to copy succeeds at once. A failure leaves nothing behind.
PlaceFailure copyMapIntoPlace(const std::string& gameFolder, const std::string& mapPath,
                              MapPlace& place);

} // namespace tolvane
