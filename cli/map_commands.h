#pragma once

namespace CLI {
class App;
} // namespace CLI

namespace tolvane::cli {

struct CliContext;

// The map commands: info (a map's texts, comment and start locations, as text or JSON),
// preview (its minimap with the start markers, as a PNG file) and search (the maps of a folder
// whose text or comment holds a text, in the order the upper pane lists them).
void registerMapCommands(CLI::App& app, CliContext& context);

} // namespace tolvane::cli
