// The headless commands of krvset (`krvset <command> [arguments]`): each runs on a QCoreApplication,
// without a display, and returns the program's exit code. A new command is one row of Subcommands().
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace krv {

struct AppOptions;

struct Subcommand {
    QString name;     // as typed: "backup"
    QString summary;  // one line for `krvset --help`
    // arguments: everything after the command's name, unparsed; options: what came before it
    // (--port, --language). The QCoreApplication exists; the command may run its event loop.
    std::function<int(const QStringList& arguments, const AppOptions& options)> run;
};

// The registered commands, in the order --help lists them.
const std::vector<Subcommand>& Subcommands();

// The command of that name; nullptr when there is none.
const Subcommand* FindSubcommand(const std::vector<Subcommand>& commands, const QString& name);

}  // namespace krv
