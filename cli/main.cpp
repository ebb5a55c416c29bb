// tolvane-cli: look into Warcraft III map files from the command line.

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"tolvane-cli: look into Warcraft III map files", "tolvane-cli"};
    app.set_version_flag("--version", "tolvane-cli 1.03");
    app.require_subcommand(0, 1);
    CLI11_PARSE(app, argc, argv);
    if (app.get_subcommands().empty()) {
        std::cout << app.help();
    }
    return 0;
}
