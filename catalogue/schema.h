#pragma once

#include "catalogue/sqlite.h"

#include <span>
#include <string>

namespace tolvane {

// The newest schema this program knows; a catalogue with a newer one is refused untouched.
inline constexpr int CatalogueSchemaVersion = 11;

// The schema's steps: step i brings a catalogue of version i to version i + 1.
std::span<const char* const> catalogueMigrations();

// Brings the schema of db, the catalogue at path (named in messages), up to date, in one write
// transaction; nothing is written when it is up to date already. Reading the version takes no
// lock that a writer holds, so a catalogue that needs nothing is opened without waiting for
// anyone. Throws CatalogueError for a newer schema (the file left exactly as it was) and for an
// older one that cannot be written, and CatalogueMissing when access is Read and the file holds
// no catalogue. The steps call the SQL functions tolvane_folded (foldedText) and
// tolvane_file_words (fileNameSearchText), which db must define.
void migrateCatalogue(Database& db, const std::string& path, DatabaseAccess access);

} // namespace tolvane
