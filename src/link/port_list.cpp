#include "link/port_list.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace krv {

bool ParsePortEntry(const QString& name, const QString& path, int* number) {
    static const QRegularExpression re(QStringLiteral("^COM([0-9]{1,2})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name.trimmed());
    if (!m.hasMatch() || path.trimmed().isEmpty()) return false;
    const int n = m.captured(1).toInt();
    if (n < 1 || n > 20) return false;
    *number = n;
    return true;
}

bool ParsePortOption(const QString& option, int* number, QString* path) {
    const int eq = option.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    const QString p = option.mid(eq + 1).trimmed();
    if (!ParsePortEntry(option.left(eq), p, number)) return false;
    *path = p;
    return true;
}

PortAssignment AssignPorts(const QMap<int, QString>& fromOptions, const QMap<int, QString>& fromSettings,
                           QStringList discovered) {
    PortAssignment a;
    auto take = [&a](int n, const QString& path) {
        if (n < 1 || n > 20 || a.present[n] || path.isEmpty()) return;
        a.present[n] = true;
        a.paths[n] = path;
    };
    for (auto it = fromOptions.begin(); it != fromOptions.end(); ++it)
        take(it.key(), it.value());
    for (auto it = fromSettings.begin(); it != fromSettings.end(); ++it)
        take(it.key(), it.value());
    std::sort(discovered.begin(), discovered.end());
    for (const QString& path : discovered) {
        if (std::find(a.paths.begin(), a.paths.end(), path) != a.paths.end()) continue;  // already named
        for (int n = 1; n <= 20; ++n) {
            if (!a.present[n]) {
                take(n, path);
                break;
            }
        }
    }
    return a;
}

QStringList DiscoverSerialDevices() {
    QStringList out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // Built-in 8250 ports are listed whether or not a UART is there; only USB and real devices count.
        if (info.portName().startsWith(QLatin1String("ttyS")) && info.vendorIdentifier() == 0 &&
            info.manufacturer().isEmpty())
            continue;
        out << info.systemLocation();
    }
    return out;
}

}  // namespace krv
