// The program's configuration: the shipped defaults file beside the program, overridden by the user's
// krvset.ini in the configuration folder (QStandardPaths' AppConfigLocation, so XDG_CONFIG_HOME moves
// it). Holds the controller's fixed codes, the hidden field's codes and the COM number assignments.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "model/app_state.h"

namespace krv {

// A value of the defaults file or krvset.ini that could not be taken: what it would have set keeps
// its default (a code, the language) or is left out (a port); or the file itself, not read since it is
// no regular file (a folder, a FIFO that would hold up the start, a device).
struct ConfigProblem {
    // NotAFile, Unreadable, NotSettings: the whole file was not read (key is empty); it could not be
    // read, or holds nothing of a settings file.
    enum class Kind { Code, Language, Port, NotAFile, Unreadable, NotSettings };
    Kind kind = Kind::Code;
    QString file;
    QString key;    // as in the file: UnlockCode, Language, COM1
    QString value;  // as written; never told for a code
};

// The problem in the operator's words, in the language installed when it is asked (the file is read
// before the window's language is known).
QString ConfigProblemText(const ConfigProblem& problem);

struct Config {
    ControllerCodes codes;
    QMap<int, QString> ports;             // [ports] COMn=PATH
    QString language;                     // [ui] Language: "en" or "zh"; empty when not given
    std::vector<ConfigProblem> problems;  // values that could not be taken, told at start
};

// Paths tried for the shipped defaults, first existing wins.
QStringList DefaultsFileCandidates();
QString UserConfigFile();

Config LoadConfig(const QString& defaultsFile, const QString& userFile);
// A 16-bit code written as decimal or 0x hex; false when it is neither or does not fit.
bool ParseCode(const QString& text, uint16_t* value);

}  // namespace krv
