#include "app/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "app/language.h"
#include "link/port_list.h"

namespace krv {

QStringList DefaultsFileCandidates() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/krvset-defaults.ini"),
            dir + QStringLiteral("/../share/krvset/krvset-defaults.ini"),
            dir + QStringLiteral("/../src/krvset-defaults.ini")};
}

QString UserConfigFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/krvset.ini");
}

bool ParseCode(const QString& text, uint16_t* value) {
    const QString t = text.trimmed();
    bool ok = false;
    const uint v =
        t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    if (!ok || v > 0xFFFF) return false;
    *value = static_cast<uint16_t>(v);
    return true;
}

namespace {

void ReadFile(const QString& path, Config& config) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    QSettings ini(path, QSettings::IniFormat);
    const struct {
        const char* key;
        uint16_t ControllerCodes::*field;
    } codes[] = {{"controller/UnlockCode", &ControllerCodes::UnlockCode},
                 {"controller/RestoreCode", &ControllerCodes::RestoreCode},
                 {"controller/ClearAdjustCode", &ControllerCodes::ClearAdjustCode},
                 {"controller/PasswordResetCode", &ControllerCodes::PasswordResetCode}};
    for (const auto& c : codes) {
        if (!ini.contains(QLatin1String(c.key))) continue;
        uint16_t v = 0;
        if (ParseCode(ini.value(QLatin1String(c.key)).toString(), &v))
            config.codes.*c.field = v;
        else
            config.problems << QStringLiteral("%1: %2 is not a 16-bit code").arg(path, QLatin1String(c.key));
    }
    if (ini.contains(QStringLiteral("factory/OpenCode")))
        config.codes.OpenCode = ini.value(QStringLiteral("factory/OpenCode")).toString();
    if (ini.contains(QStringLiteral("factory/CloseCode")))
        config.codes.CloseCode = ini.value(QStringLiteral("factory/CloseCode")).toString();
    if (ini.contains(QStringLiteral("ui/Language"))) {
        const QString value = ini.value(QStringLiteral("ui/Language")).toString();
        if (const QString code = LanguageCode(value); !code.isEmpty())
            config.language = code;
        else
            config.problems << QStringLiteral("%1: [ui] Language=%2 is neither en nor zh").arg(path, value);
    }
    ini.beginGroup(QStringLiteral("ports"));
    for (const QString& key : ini.childKeys()) {
        int n = 0;
        const QString device = ini.value(key).toString();
        if (ParsePortEntry(key, device, &n))
            config.ports[n] = device;
        else
            config.problems
                << QStringLiteral(
                       "%1: [ports] %2 is not COM1..COM20 with a device or a tcp:// or rfc2217:// server")
                       .arg(path, key);
    }
    ini.endGroup();
}

}  // namespace

Config LoadConfig(const QString& defaultsFile, const QString& userFile) {
    Config config;
    ReadFile(defaultsFile, config);
    ReadFile(userFile, config);
    return config;
}

}  // namespace krv
