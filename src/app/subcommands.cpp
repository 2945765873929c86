#include "app/subcommands.h"

#include "app/application.h"
#include "app/backup_commands.h"
#include "app/language.h"
#include "collect/collect_commands.h"

namespace krv {

namespace {

// Scripts and the journal read English unless Chinese is asked for (--language zh): the reasons the
// link gives (a port that cannot be opened or was lost) are translated texts.
QString CommandLanguage(const AppOptions& options) {
    return options.language.isEmpty() ? QStringLiteral("en") : options.language;
}

}  // namespace

const std::vector<Subcommand>& Subcommands() {
    // One row per command: {name, summary, run}. Commands that need the controller take their port
    // from the options (--port) and the [ports] section like the window does.
    static const std::vector<Subcommand> commands = {
        {QStringLiteral("collect"),
         QStringLiteral("Poll every controller of a plant, publish to MQTT and record (--config)."),
         [](const QStringList& arguments, const AppOptions& options) {
             const Translations translations(CommandLanguage(options));
             return collect::RunCollect(arguments);
         }},
        {QStringLiteral("scan"), QStringLiteral("List the station addresses that answer on a line (--port)."),
         [](const QStringList& arguments, const AppOptions& options) {
             const Translations translations(CommandLanguage(options));
             return collect::RunScan(arguments, options.ports);
         }},
        {QStringLiteral("backup"),
         QStringLiteral("Save every setting of the controller to a controller file (--port)"),
         RunBackupCommand},
        {QStringLiteral("restore"),
         QStringLiteral("Write a controller file into the controller, read back, verify (--port)"),
         RunRestoreCommand},
        {QStringLiteral("compare"),
         QStringLiteral("List what differs between a controller file and the controller (--port)"),
         RunCompareCommand},
    };
    return commands;
}

const Subcommand* FindSubcommand(const std::vector<Subcommand>& commands, const QString& name) {
    for (const Subcommand& c : commands)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace krv
