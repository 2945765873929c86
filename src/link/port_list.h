// Which device each COM number 1..20 stands for. On this platform there is no registry of COM names:
// a number comes first from a --port COMn=PATH option of this run, then from the [ports] section of
// krvset.ini, then from the serial devices the system reports, numbered into the free numbers in the
// order of their device paths. Besides a device path, an entry may name a serial device server:
// tcp://HOST:PORT (raw bytes) or rfc2217://HOST:PORT (Telnet with serial port control).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>

namespace krv {

struct PortAssignment {
    std::array<QString, 21> paths;  // index = COM number 1..20
    std::array<bool, 21> present{};
};

enum class PortKind { Device, Tcp, Rfc2217 };

struct PortTarget {
    PortKind kind = PortKind::Device;
    QString device;  // Device: the path
    QString host;    // Tcp, Rfc2217: the server
    quint16 port = 0;
};

// A device path, "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (an IPv6 host in brackets). False, with the
// reason, for an empty text or a server address that is not HOST:PORT with a port 1..65535.
bool ParsePortTarget(const QString& text, PortTarget* target, QString* error = nullptr);

// "COM3=/dev/ttyUSB0" -> (3, "/dev/ttyUSB0"); false for anything else, a number outside 1..20, or a
// server address that does not parse. error: why a server address was refused (it names the
// address); left empty when the name, the number or an empty device is at fault.
bool ParsePortEntry(const QString& name, const QString& path, int* number, QString* error = nullptr);
// The same as one text; error is then "COM5=" and the server address's reason.
bool ParsePortOption(const QString& option, int* number, QString* path, QString* error = nullptr);
// The command line's words for an option ParsePortOption refused with that error.
QString PortOptionError(const QString& option, const QString& error);

PortAssignment AssignPorts(const QMap<int, QString>& fromOptions, const QMap<int, QString>& fromSettings,
                           QStringList discovered);

// Serial devices the system reports (QSerialPortInfo), full paths.
QStringList DiscoverSerialDevices();

}  // namespace krv
