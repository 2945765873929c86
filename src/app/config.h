// The program's configuration: the shipped defaults file beside the program, overridden by the user's
// krvset.ini in the configuration folder (QStandardPaths' AppConfigLocation, so XDG_CONFIG_HOME moves
// it). Holds the controller's fixed codes, the hidden field's codes and the COM number assignments.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "model/app_state.h"

namespace krv {

struct Config {
    ControllerCodes codes;
    QMap<int, QString> ports;  // [ports] COMn=PATH
    QString language;          // [ui] Language: "en" or "zh"; empty when not given
    QStringList problems;      // values that could not be read, for the diagnostic line
};

// Paths tried for the shipped defaults, first existing wins.
QStringList DefaultsFileCandidates();
QString UserConfigFile();

Config LoadConfig(const QString& defaultsFile, const QString& userFile);
// A 16-bit code written as decimal or 0x hex; false when it is neither or does not fit.
bool ParseCode(const QString& text, uint16_t* value);

}  // namespace krv
