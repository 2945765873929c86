/*
 * Builds the recorder's settings in layers: one struct starts from its built-in defaults, then
 * goes through the same reader for each file in turn. A key that is absent or refused leaves the
 * field as the layer before set it, so a bad user value falls back to the shipped one.
 */
#include "record/recorder_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <cmath>

namespace krv {

namespace {

void ReadFile(const QString& path, RecorderSettings& s, QStringList* problems) {
    // A folder, FIFO or device in the file's place is not read (a FIFO would hold up the start); the
    // program's settings say so.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    QSettings ini(path, QSettings::IniFormat);
    // Callers may pass no list; a refused value is then dropped silently.
    auto complain = [&](const QString& key, const QString& what) {
        if (problems) *problems << QStringLiteral("%1: [log] %2 %3").arg(path, key, what);
    };
    if (ini.contains(QStringLiteral("log/Interval"))) {
        bool ok = false;
        const double seconds = ini.value(QStringLiteral("log/Interval")).toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(seconds) && seconds >= 0 && seconds <= 86400)
            s.intervalMs = static_cast<int>(std::lround(seconds * 1000));
        else
            complain(QStringLiteral("Interval"),
                     QStringLiteral("is not a number of seconds from 0 to 86400"));
    }
    if (ini.contains(QStringLiteral("log/KeepDays"))) {
        bool ok = false;
        // Whole days only: "1.5" fails toInt and is reported.
        const int days = ini.value(QStringLiteral("log/KeepDays")).toString().trimmed().toInt(&ok);
        if (ok && days >= 0 && days <= 36500)
            s.keepDays = days;
        else
            complain(QStringLiteral("KeepDays"), QStringLiteral("is not a number of days from 0 to 36500"));
    }
    if (ini.contains(QStringLiteral("log/Enabled"))) {
        const QString v = ini.value(QStringLiteral("log/Enabled")).toString().trimmed().toLower();
        // Case is already folded, so "Yes" matches; "on" is refused.
        if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
            s.enabled = true;
        else if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
            s.enabled = false;
        else
            complain(QStringLiteral("Enabled"), QStringLiteral("is not true or false"));
    }
}

}  // namespace

RecorderSettings LoadRecorderSettings(const QString& defaultsFile, const QString& userFile,
                                      QStringList* problems) {
    RecorderSettings s;
    ReadFile(defaultsFile, s, problems);
    // Read last so that the user's keys win.
    ReadFile(userFile, s, problems);
    return s;
}

}  // namespace krv
