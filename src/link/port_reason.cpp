/*
 * Finds out why a port failed by asking the system after the event, and words the answer for the
 * operator. An open failure is narrowed down in steps: is the node there, does a lock file name a
 * living program, do the access rights refuse, and if none of these, who has the device open. The
 * result is a PortProblem whose detail field changes meaning with its kind, and Text() relies on
 * that pairing when it picks a sentence. The facts are read later than the failure, so they
 * describe the system as it is now.
 */
#include "link/port_reason.h"

#include <QCoreApplication>

#include <dirent.h>
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <vector>

namespace krv {

namespace {

// The system calls below need the file name as bytes in the local encoding. The temporary lives
// until the end of the calling expression, so constData() may be passed straight into a call.
QByteArray Local(const QString& path) {
    return QFile::encodeName(path);
}

// Following links: a link whose device went away counts as gone.
bool Exists(const QString& path) {
    struct stat st {};
    return ::stat(Local(path).constData(), &st) == 0;
}

// A group without an entry in the group database is shown by its number. The entry lies in storage
// the C library reuses, so the name is copied at once.
QString GroupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// Whether the user's own session carries the group (a new member must log in again first).
bool SessionHasGroup(gid_t gid) {
    // Tested on its own because POSIX leaves open whether getgroups includes the effective group.
    if (::getegid() == gid) return true;
    // A size of 0 only asks for the number of groups, which then sizes the buffer.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    // On failure this is -1, the loop does not run and the answer is false.
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid) return true;
    return false;
}

// Asks the account database, not the running process, so it also sees a group the user was added
// to after logging in. Compared with SessionHasGroup, that difference shows when a new login is
// needed.
bool UserListedInGroup(gid_t gid) {
    const passwd* pw = ::getpwuid(::geteuid());
    const group* g = ::getgrgid(gid);
    if (!pw || !g) return false;
    // The primary group is recorded in the user's own entry and usually not in the group's member
    // list.
    if (pw->pw_gid == gid) return true;
    for (char** m = g->gr_mem; m && *m; ++m)
        if (qstrcmp(*m, pw->pw_name) == 0) return true;
    return false;
}

// The lock file another serial program left for the device: "program (pid)" while its process lives.
QString LockHolder(const QString& path) {
    // Resolves links first, because the lock is looked up under the real device's name. If the
    // path cannot be resolved, it is used as given.
    QString name = QFileInfo(path).canonicalFilePath();
    if (name.isEmpty()) name = path;
    if (name.startsWith(QLatin1String("/dev/"))) name = name.mid(5);
    // A device in a subdirectory becomes one file name: "/dev/pts/3" is looked up as "LCK..pts_3".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QStringList dirs = {QStringLiteral("/var/lock"),
                              QStringLiteral("/etc/locks"),
                              QStringLiteral("/var/spool/locks"),
                              QStringLiteral("/var/spool/uucp"),
                              QStringLiteral("/tmp"),
                              QStringLiteral("/var/tmp"),
                              QStringLiteral("/var/lock/lockdev"),
                              QStringLiteral("/run/lock"),
                              QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString& dir : dirs) {
        QFile lock(dir + QStringLiteral("/LCK..") + name);
        if (!lock.open(QIODevice::ReadOnly)) continue;
        // Lock files hold the pid first (as text, or as a binary int in old programs), then maybe a name.
        const QList<QByteArray> lines = lock.readAll().split('\n');
        bool ok = false;
        const qint64 pid = lines.isEmpty() ? 0 : lines[0].trimmed().toLongLong(&ok);
        // A lock of this very process is no foreign holder, and content that does not read as a
        // positive number names no process.
        if (!ok || pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 sends nothing and only tests whether the process exists. EPERM means that it
        // does but belongs to another user, so the lock still counts.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) continue;  // stale
        QString program = lines.size() > 1 ? QString::fromLocal8Bit(lines[1].trimmed()) : QString();
        // Without a name in the lock file, the kernel's name for the process is used, or "?" if
        // that cannot be read either.
        if (program.isEmpty()) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly)) program = QString::fromLocal8Bit(comm.readAll().trimmed());
        }
        return QStringLiteral("%1 (%2)").arg(program.isEmpty() ? QStringLiteral("?") : program).arg(pid);
    }
    return {};
}

}  // namespace

// Walks the open descriptors of each process in /proc and compares device numbers, not paths, so a
// program that opened the device through a link is found too.
QStringList DeviceHolders(const QString& path) {
    QStringList holders;
    struct stat target {};
    if (::stat(Local(path).constData(), &target) != 0) return holders;
    DIR* proc = ::opendir("/proc");
    if (!proc) return holders;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // Keeps only entries whose whole name is a positive number, which are the processes;
        // "self" or "cpuinfo" fall out here.
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
        DIR* fds = ::opendir(Local(fdDir).constData());
        // Descriptors of other users' processes usually cannot be listed, and a process may have
        // ended meanwhile; both are passed over.
        if (!fds) continue;
        bool holds = false;
        while (const dirent* f = ::readdir(fds)) {
            if (f->d_name[0] == '.') continue;
            struct stat st {};
            const QByteArray fd = Local(fdDir) + '/' + f->d_name;
            // stat follows the descriptor's link to the open file. The character device test comes
            // first because st_rdev means something only for device nodes.
            if (::stat(fd.constData(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == target.st_rdev) {
                holds = true;
                // One matching descriptor is enough, so a program that has the device open twice
                // is listed once.
                break;
            }
        }
        ::closedir(fds);
        if (!holds) continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        const QString name =
            comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
        holders << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("?") : name).arg(pid);
    }
    ::closedir(proc);
    return holders;
}

PortProblem NotAssignedProblem(int comNumber) {
    PortProblem p;
    p.kind = PortProblemKind::NotAssigned;
    // There is no path to show, so device carries the COM name, which Text() also puts into its
    // --port example.
    p.device = QStringLiteral("COM%1").arg(comNumber);
    return p;
}

PortProblem ExplainOpenFailure(const QString& path, QSerialPort::SerialPortError error,
                               const QString& errorString) {
    PortProblem p;
    p.device = path;
    p.detail = errorString;
    // Zeroed so that after a failed lstat the mode is 0 and the link test below is false. lstat
    // does not follow links, so a link with a missing target is still seen as a link.
    struct stat link {};
    if (::lstat(Local(path).constData(), &link) != 0 || error == QSerialPort::DeviceNotFoundError) {
        p.kind = PortProblemKind::NotPresent;
        // A link left by a tool whose device is gone says where it pointed.
        if (S_ISLNK(link.st_mode) && !QFileInfo::exists(path))
            p.detail = QCoreApplication::translate("Link", "→ %1").arg(QFileInfo(path).symLinkTarget());
        else
            p.detail.clear();
        return p;
    }
    // Nothing more can be learned from the system for other errors, so the text from QSerialPort
    // stays in detail.
    if (error != QSerialPort::PermissionError) {
        p.kind = PortProblemKind::Other;
        return p;
    }
    // QSerialPort's permission error covers a lock file held by another program, a refused open and a
    // device held exclusively (busy): tell them apart by what the system says now.
    const QString lockHolder = LockHolder(path);
    // Asked before the access rights, since a lock file names the program that is in the way.
    if (!lockHolder.isEmpty()) {
        p.kind = PortProblemKind::InUse;
        p.detail = lockHolder;
        return p;
    }
    // errno is read only after access has failed. A failure for another reason than missing rights
    // does not count as a permission problem.
    if (::access(Local(path).constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        struct stat st {};
        // If the node vanished in between, group 0 leads to the advice that names no group of the
        // node.
        if (::stat(Local(path).constData(), &st) != 0) st.st_gid = 0;
        return PermissionProblem(path, st, SessionHasGroup(st.st_gid), UserListedInGroup(st.st_gid));
    }
    // What remains is a device that the rights allow but another program keeps busy. The list may
    // be empty, and Text() has a sentence for that.
    p.kind = PortProblemKind::InUse;
    p.detail = DeviceHolders(path).join(QStringLiteral(", "));
    return p;
}

PortProblem PermissionProblem(const QString& path, const struct stat& node, bool inSession, bool listed) {
    PortProblem p;
    p.kind = PortProblemKind::PermissionDenied;
    p.device = path;
    const gid_t gid = node.st_gid;
    // A node of root's own group: it needs a serial-port group first (a udev rule).
    if (gid == 0) return p;
    p.detail = GroupName(gid);
    // Keeps the nine permission bits. With mode 0620 the group has 0020 of the 0060 it needs, so
    // groupCannot becomes true; with 0660 it stays false and membership decides.
    p.mode = static_cast<unsigned>(node.st_mode) & 0777u;
    // Joining the group helps only where the group may read and write the node and the user is not
    // in it yet; otherwise the node's own rights must change.
    p.groupCannot = (node.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP);
    p.inGroup = inSession;
    // Already a member in the group file but not in this session: only a new login helps.
    p.relogin = !p.groupCannot && !inSession && listed;
    return p;
}

PortProblem ExplainLoss(const QString& path, const QString& errorString, bool hungUp) {
    // A hang-up outranks the existence check, so a node that has reappeared under the same name is
    // still reported as Removed. Only the Lost sentence shows the error text.
    PortProblem p;
    p.device = path;
    p.detail = errorString;
    p.kind = !hungUp && Exists(path) ? PortProblemKind::Lost : PortProblemKind::Removed;
    return p;
}

// The strings go into arg() together where there are several, so a "%1" inside a device path or
// program name is not taken for a placeholder.
QString PortProblem::Text() const {
    switch (kind) {
        case PortProblemKind::None:
            return {};
        case PortProblemKind::NotAssigned:
            return QCoreApplication::translate(
                       "Link", "%1 没有指定设备: 在 krvset.ini 的 [ports] 中指定，或以 --port %1=设备 启动")
                .arg(device);
        case PortProblemKind::NotPresent:
            return detail.isEmpty()
                       ? QCoreApplication::translate("Link", "%1 不存在: 设备没有接上或路径有误").arg(device)
                       : QCoreApplication::translate("Link", "%1 不存在 (%2): 设备没有接上或路径有误")
                             .arg(device, detail);
        case PortProblemKind::PermissionDenied: {
            // Octal, padded to three digits behind a fixed 0: mode bits 040 are shown as "0040".
            const QString modeText = QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0'));
            // The order of these tests matters. Someone whose session has the group already gains
            // nothing from joining it or logging in again, so this comes before the other advice,
            // even if groupCannot is set too.
            if (!detail.isEmpty() && inGroup)
                return QCoreApplication::translate(
                           "Link",
                           "%1 权限不足: 用户已在 %2 组中，设备 (权限 %3) 仍不让读写: "
                           "请用 udev 规则给它 MODE=\"0660\", GROUP=\"%2\"")
                    .arg(device, detail, modeText);
            // Here the node's mode must change first and the user must join as well, since the
            // session lacks the group.
            if (!detail.isEmpty() && groupCannot)
                return QCoreApplication::translate(
                           "Link",
                           "%1 权限不足: 设备的权限 (%3) 只许其所有者读写: 请用 udev 规则给它 MODE=\"0660\", "
                           "GROUP=\"%2\"，再把用户加入 %2 组 (sudo usermod -aG %2 $USER)，然后重新登录")
                    .arg(device, detail, modeText);
            if (relogin)
                return QCoreApplication::translate("Link",
                                                   "%1 权限不足: 用户已加入 %2 组，但须重新登录后才生效")
                    .arg(device, detail);
            if (detail.isEmpty())
                // A node of root's own group: it needs a serial-port group first (a udev rule).
                return QCoreApplication::translate(
                           "Link",
                           "%1 权限不足: 请让设备属于 dialout 组 (udev 规则)，把用户加入 dialout 组 "
                           "(sudo usermod -aG dialout $USER)，然后重新登录")
                    .arg(device);
            // What is left is a group that may read and write and a user who is not in it: joining
            // it is enough.
            return QCoreApplication::translate(
                       "Link", "%1 权限不足: 请把用户加入 %2 组 (sudo usermod -aG %2 $USER)，然后重新登录")
                .arg(device, detail);
        }
        case PortProblemKind::InUse:
            return detail.isEmpty()
                       ? QCoreApplication::translate("Link", "%1 正被其他程序使用").arg(device)
                       : QCoreApplication::translate("Link", "%1 正被其他程序使用: %2").arg(device, detail);
        case PortProblemKind::Removed:
            return QCoreApplication::translate("Link", "%1 在通讯中被移除 (设备被拔出或关闭)").arg(device);
        case PortProblemKind::Lost:
            return QCoreApplication::translate("Link", "%1 通讯中断: %2").arg(device, detail);
        case PortProblemKind::Shared:
            return QCoreApplication::translate("Link", "%1 也被其他程序打开: %2，它的读取会取走控制器的回复")
                .arg(device, detail);
        case PortProblemKind::Other:
            return QCoreApplication::translate("Link", "%1 无法打开: %2").arg(device, detail);
    }
    // Reached only with a value outside the enumeration, as each kind returns above.
    return {};
}

}  // namespace krv
