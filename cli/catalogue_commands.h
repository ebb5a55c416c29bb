#pragma once

namespace CLI {
class App;
} // namespace CLI

namespace tolvane::cli {

struct CliContext;

// The catalogue commands: index (bring the catalogue up to date with a folder tree), find (the
// catalogued maps that match words and filters), tag, untag and rate (a map's tags and rating,
// kept with its content), dupes (files with one content, versions of one map).
void registerCatalogueCommands(CLI::App& app, CliContext& context);

} // namespace tolvane::cli
