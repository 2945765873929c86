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

QString ConfigProblemText(const ConfigProblem& p) {
    switch (p.kind) {
        case ConfigProblem::Kind::Code:
            return QCoreApplication::translate(
                       "Config", "%1: [controller] %2 不是 16 位的代码(十进制或 0x 十六进制),沿用默认值")
                .arg(p.file, p.key);
        case ConfigProblem::Kind::Language:
            return QCoreApplication::translate("Config", "%1: [ui] %2=%3 既不是 en 也不是 zh,未采用")
                .arg(p.file, p.key, p.value);
        case ConfigProblem::Kind::Port:
            return QCoreApplication::translate("Config",
                                               "%1: [ports] %2=%3 未采用:应为 COM1 至 COM20 与一个设备,或 "
                                               "tcp://主机:端口、rfc2217://主机:端口")
                .arg(p.file, p.key, p.value);
        case ConfigProblem::Kind::NotAFile:
            return QCoreApplication::translate("Config", "%1 不是普通文件,未读取").arg(p.file);
    }
    return {};
}

namespace {

void ReadFile(const QString& path, Config& config) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    if (!QFileInfo(path).isFile()) {
        config.problems.push_back({ConfigProblem::Kind::NotAFile, path, {}, {}});
        return;
    }
    QSettings ini(path, QSettings::IniFormat);
    const struct {
        const char* key;
        uint16_t ControllerCodes::*field;
    } codes[] = {{"UnlockCode", &ControllerCodes::UnlockCode},
                 {"RestoreCode", &ControllerCodes::RestoreCode},
                 {"ClearAdjustCode", &ControllerCodes::ClearAdjustCode},
                 {"PasswordResetCode", &ControllerCodes::PasswordResetCode}};
    for (const auto& c : codes) {
        const QString key = QStringLiteral("controller/") + QLatin1String(c.key);
        if (!ini.contains(key)) continue;
        uint16_t v = 0;
        if (ParseCode(ini.value(key).toString(), &v))
            config.codes.*c.field = v;
        else
            config.problems.push_back({ConfigProblem::Kind::Code, path, QLatin1String(c.key), {}});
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
            config.problems.push_back(
                {ConfigProblem::Kind::Language, path, QStringLiteral("Language"), value});
    }
    ini.beginGroup(QStringLiteral("ports"));
    for (const QString& key : ini.childKeys()) {
        int n = 0;
        const QString device = ini.value(key).toString();
        if (ParsePortEntry(key, device, &n))
            config.ports[n] = device;
        else
            config.problems.push_back({ConfigProblem::Kind::Port, path, key, device});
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
