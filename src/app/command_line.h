// krvset's command line: the window's options (--port, --language), --help and --version, and the
// headless commands. Parsed before any application object exists, so that --help, --version, a
// mistyped option and the commands need no display.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/application.h"
#include "app/subcommands.h"

namespace krv {

struct CommandLine {
    enum class Action {
        Window,   // open the window with options
        Help,     // print text on stdout, exit 0
        Version,  // print text on stdout, exit 0
        Command,  // run command on a QCoreApplication with commandArguments
        Error,    // print text on stderr, exit 2
    };
    Action action = Action::Window;
    AppOptions options;
    const Subcommand* command = nullptr;
    QStringList commandArguments;
    QString text;
};

// arguments: the whole argv, the program's name first. Qt's own window options (-platform, -style,
// -geometry, ...) are let through for QApplication to take.
CommandLine ParseCommandLine(const QStringList& arguments, const std::vector<Subcommand>& commands);

// argv as text, the program's name first. An argument whose bytes are not UTF-8 (a file name from a
// Latin-1 or GBK system) would, once decoded, name another file: a backup written under a name the
// user never gave, a restore that reads some other file. Such an argument is refused: false, and
// *error says which one, its stray bytes written as \xHH.
bool ArgumentsAsText(int argc, const char* const* argv, QStringList* arguments, QString* error);

QString HelpText(const std::vector<Subcommand>& commands);
QString VersionText();  // "krvset 1.0.0"

}  // namespace krv
