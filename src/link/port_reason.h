// Why a serial port would not open or was lost, in the operator's words and with what to do about it.
// QSerialPort's own error is vague (one "permission" error stands for a refused open, a busy device and
// a lock file held by another program), so the facts are taken from the system after the failure: the
// device node (lstat), access rights and group, the lock file and the processes holding the device.
#pragma once

#include <QSerialPort>
#include <QString>

struct stat;

namespace krv {

enum class PortProblemKind {
    None,
    NotAssigned,       // the COM number names no device
    NotPresent,        // the device node does not exist
    PermissionDenied,  // the user may not open it
    InUse,             // another program holds it
    Removed,           // the device disappeared while open
    Lost,              // the device failed while open but is still there
    Shared,            // it opened, but other programs have it open too and read the replies away
    Other,
};

struct PortProblem {
    PortProblemKind kind = PortProblemKind::None;
    QString device;        // path as configured
    QString detail;        // group to join, programs holding it, the system's error text
    bool relogin = false;  // permission: the user is in the group already, the session is not
    // Permission: joining the node's group cannot help, as the group may not read and write it
    // (groupCannot) or this session has the group already (inGroup); mode is the node's then.
    bool groupCannot = false;
    bool inGroup = false;
    unsigned mode = 0;
    // The text for the status line and the monitor: what happened and what to do.
    QString Text() const;
};

PortProblem NotAssignedProblem(int comNumber);
// After QSerialPort::open failed on path.
PortProblem ExplainOpenFailure(const QString& path, QSerialPort::SerialPortError error,
                               const QString& errorString);
// Why the user may not open the device node node (its stat) of path, from its group and mode and
// whether this session has that group (inSession) or the group file lists the user in it (listed).
PortProblem PermissionProblem(const QString& path, const struct stat& node, bool inSession, bool listed);
// After an error on an open port. hungUp: the line was hung up (an adapter pulled, a terminal's far end
// closed), so the device is gone even when a node of that name is there again: a pseudo-terminal's
// number is given to the next one opened, a replugged adapter gets its old name.
PortProblem ExplainLoss(const QString& path, const QString& errorString, bool hungUp);

// Programs other than this one that have the device open, as "name (pid)"; empty when none is seen
// (processes of other users are seen only with the rights to).
QStringList DeviceHolders(const QString& path);

}  // namespace krv
