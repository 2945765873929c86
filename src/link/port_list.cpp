/*
 * Turns the texts that name a serial port or a device server into checked values and shares out
 * COM numbers 1 to 20. An option text is split at its "=" and handed on as name and path; the name
 * must give a number in range, and the path must parse as a target. Each parser writes its result
 * parameters only on success, so a caller's values survive a refusal. The assignment step then
 * merges the parsed entries with the discovered devices, and the first claim on a number wins.
 */
#include "link/port_list.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QUrl>
#include <algorithm>

namespace krv {

bool ParsePortTarget(const QString& text, PortTarget* target, QString* error) {
    const QString t = text.trimmed();
    // Stores the reason only if the caller asked for one, and returns false so that each refusal
    // is a single return statement.
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (t.isEmpty()) return fail(QStringLiteral("no device given"));
    const int sep = t.indexOf(QLatin1String("://"));
    // Without "://" the text is a device path. It is not checked for existence here; opening it
    // will tell.
    if (sep < 0) {
        *target = PortTarget{PortKind::Device, t, {}, 0};
        return true;
    }
    const QString scheme = t.left(sep).toLower();
    PortKind kind;
    if (scheme == QLatin1String("tcp"))
        kind = PortKind::Tcp;
    else if (scheme == QLatin1String("rfc2217"))
        kind = PortKind::Rfc2217;
    else
        return fail(QStringLiteral("%1: only tcp:// and rfc2217:// name a server").arg(t));
    // Said apart from the general form, which is what the address was written in anyway: a port number
    // out of range, an IPv6 address without its brackets.
    const QString authority = t.mid(sep + 3).section(QLatin1Char('/'), 0, 0);
    if (!authority.startsWith(QLatin1Char('[')) && authority.count(QLatin1Char(':')) > 1)
        return fail(
            QStringLiteral("%1: an IPv6 address goes in brackets: %2://[ADDRESS]:PORT").arg(t, scheme));
    // Looks at the port before QUrl does, since QUrl would reject 70000 as an invalid URL and the
    // user would get only the general message.
    static const QRegularExpression portDigits(QStringLiteral(":([0-9]+)$"));
    if (const auto m = portDigits.match(authority); m.hasMatch()) {
        const qlonglong n = m.captured(1).toLongLong();  // 0 when too long to be a number
        if (n < 1 || n > 65535) return fail(QStringLiteral("%1: the port must be 1 to 65535").arg(t));
    }
    const QUrl url(t, QUrl::StrictMode);
    const QString path = url.path();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !(path.isEmpty() || path == QLatin1String("/")))
        return fail(QStringLiteral("%1: write %2://HOST:PORT").arg(t, scheme));
    const int port = url.port(0);
    if (port < 1 || port > 65535) return fail(QStringLiteral("%1: the port must be 1 to 65535").arg(t));
    *target = PortTarget{kind, {}, url.host(), static_cast<quint16>(port)};
    return true;
}

bool ParsePortEntry(const QString& name, const QString& path, int* number, QString* error) {
    // At most two digits match: "com07" gives 7, "COM100" nothing.
    static const QRegularExpression re(QStringLiteral("^COM([0-9]{1,2})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (error) error->clear();
    const auto m = re.match(name.trimmed());
    if (!m.hasMatch()) return false;
    const int n = m.captured(1).toInt();
    if (n < 1 || n > 20) return false;
    PortTarget target;
    QString why;
    if (!ParsePortTarget(path, &target, &why)) {
        // An empty path leaves error empty, which makes PortOptionError fall back to its general
        // wording.
        if (error && !path.trimmed().isEmpty()) *error = why;
        return false;
    }
    *number = n;
    return true;
}

bool ParsePortOption(const QString& option, int* number, QString* path, QString* error) {
    if (error) error->clear();
    const int eq = option.indexOf(QLatin1Char('='));
    // Covers both a missing "=" (-1) and an empty name (0). Only the first "=" splits, so a path
    // may contain more.
    if (eq <= 0) return false;
    const QString p = option.mid(eq + 1).trimmed();
    QString why;
    if (!ParsePortEntry(option.left(eq), p, number, &why)) {
        if (error && !why.isEmpty()) *error = option.left(eq).trimmed() + QLatin1Char('=') + why;
        return false;
    }
    *path = p;
    return true;
}

QString PortOptionError(const QString& option, const QString& error) {
    return error.isEmpty()
               ? QStringLiteral("--port wants COMn=DEVICE with n from 1 to 20, not: %1").arg(option)
               : QStringLiteral("--port ") + error;
}

PortAssignment AssignPorts(const QMap<int, QString>& fromOptions, const QMap<int, QString>& fromSettings,
                           QStringList discovered) {
    PortAssignment a;
    auto take = [&a](int n, const QString& path) {
        // Keeps the first path given to a number, so the order of the calls below is the order of
        // precedence: options, settings, discovered devices.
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
        // Takes the lowest free number: with 1 and 3 in use, the next devices get 2 and 4. Once
        // all 20 are taken, further devices are dropped.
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
