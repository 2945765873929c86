// Which device each COM number 1..20 stands for. On this platform there is no registry of COM names:
// a number comes first from a --port COMn=PATH option of this run, then from the [ports] section of
// krvset.ini, then from the serial devices the system reports, numbered into the free numbers in the
// order of their device paths.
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

// "COM3=/dev/ttyUSB0" -> (3, "/dev/ttyUSB0"); false for anything else or a number outside 1..20.
bool ParsePortEntry(const QString& name, const QString& path, int* number);
bool ParsePortOption(const QString& option, int* number, QString* path);

PortAssignment AssignPorts(const QMap<int, QString>& fromOptions, const QMap<int, QString>& fromSettings,
                           QStringList discovered);

// Serial devices the system reports (QSerialPortInfo), full paths.
QStringList DiscoverSerialDevices();

}  // namespace krv
