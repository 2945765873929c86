// The recorder's settings from krvset.ini's [log] group (shipped defaults, then the user's file):
// Interval= seconds between recorded passes (0: every pass; default 1), KeepDays= days of data kept
// (0: all; default 90), Enabled= (default true).
#pragma once

#include <QString>
#include <QStringList>

#include "record/sample_store.h"

namespace krv {

struct RecorderSettings {
    bool enabled = true;
    int intervalMs = 1000;
    int keepDays = 90;
    QString databasePath;  // empty: DefaultDatabasePath()
    StoreOptions store;
};

// Values that cannot be read keep their default and are named in problems.
RecorderSettings LoadRecorderSettings(const QString& defaultsFile, const QString& userFile,
                                      QStringList* problems = nullptr);

}  // namespace krv
