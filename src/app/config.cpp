#include "app/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

#include "app/language.h"
#include "link/bounded_file.h"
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
        case ConfigProblem::Kind::Unreadable:
            return QCoreApplication::translate("Config", "%1 无法读取,其中的设定均未采用").arg(p.file);
        case ConfigProblem::Kind::NotSettings:
            return QCoreApplication::translate("Config",
                                               "%1 不是设定档(没有可用的 [段落] 与 键=值),其中的设定均未采用")
                .arg(p.file);
    }
    return {};
}

namespace {

// Qt takes a '#' row for a malformed one: a file of nothing but comments is still a settings file.
bool HasRowsBesidesComments(const QString& path) {
    const BoundedRead file = ReadFileStart(path, 64 * 1024);
    for (const QByteArray& row : file.bytes.split('\n')) {
        const QByteArray t = row.trimmed();
        if (!t.isEmpty() && !t.startsWith('#') && !t.startsWith(';')) return true;
    }
    return false;
}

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
    // Without this a file that cannot be read (no permission) or is no settings file at all
    // (binary bytes, another program's file) would leave every port and code at its default without a
    // word. Qt also calls a file with '#' comments or a byte-order mark malformed, yet takes its keys:
    // only a malformed file that gives none of ours is told.
    static const QStringList kSections{QStringLiteral("controller/"), QStringLiteral("factory/"),
                                       QStringLiteral("ui/"), QStringLiteral("ports/"),
                                       QStringLiteral("log/")};
    const QStringList keys = ini.allKeys();  // sections are parsed only as their keys are asked for
    const bool anyOfOurs = std::any_of(keys.begin(), keys.end(), [](const QString& key) {
        return std::any_of(kSections.begin(), kSections.end(),
                           [&key](const QString& section) { return key.startsWith(section); });
    });
    if (ini.status() == QSettings::AccessError)
        config.problems.push_back({ConfigProblem::Kind::Unreadable, path, {}, {}});
    else if (ini.status() == QSettings::FormatError && !anyOfOurs && HasRowsBesidesComments(path))
        config.problems.push_back({ConfigProblem::Kind::NotSettings, path, {}, {}});
}

}  // namespace

Config LoadConfig(const QString& defaultsFile, const QString& userFile) {
    Config config;
    ReadFile(defaultsFile, config);
    ReadFile(userFile, config);
    return config;
}

}  // namespace krv
