#include "app/subcommands.h"

namespace krv {

const std::vector<Subcommand>& Subcommands() {
    // One row per command: {name, summary, run}. Commands that need the controller take their port
    // from the options (--port) and the [ports] section like the window does.
    static const std::vector<Subcommand> commands = {};
    return commands;
}

const Subcommand* FindSubcommand(const std::vector<Subcommand>& commands, const QString& name) {
    for (const Subcommand& c : commands)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace krv
