// Why a port will not open or was lost, each reason brought about for real: a path with no device, a
// device node the user may not open, a device another program holds, and a device that goes away while
// open. Told through the port itself (QtSerialPortAdapter), as the window gets it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "link/port_reason.h"
#include "link/qt_serial_port.h"
#include "support/qt_warnings.h"

namespace krv {
namespace {

// A pseudo-terminal pair: the slave path stands for a serial device.
struct Pty {
    Pty() {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = QString::fromLocal8Bit(name);
        if (slave >= 0) ::close(slave);  // the far end (the master) stays open
        slave = -1;
    }
    ~Pty() {
        if (master >= 0) ::close(master);
    }
    int master = -1;
    int slave = -1;
    QString path;
};

class Events : public SerialPortEvents {
public:
    void OnTrigger(TriggerKind, int, int) override {}
    void OnPortClose() override {}
    void OnPortFailure(const QString&) override { ++failures; }
    int failures = 0;
};

PortProblem OpenProblem(const QString& path) {
    PortAssignment ports;
    ports.paths[1] = path;
    ports.present[1] = true;
    QtSerialPortAdapter port(ports);
    Events events;
    port.SetEvents(&events);
    PortProblem told;
    port.onProblem = [&told](const PortProblem& p) { told = p; };
    LineSettings line;
    line.portNumber = 1;
    port.SetLine(line);
    if (port.Open()) {
        port.Close();
        return {};
    }
    EXPECT_EQ(told.kind, port.LastProblem().kind);
    return told;
}

bool WaitFor(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

// Runs fn in a child process and returns what it wrote to the pipe (the child ends after fn).
template <typename Fn>
std::string InChild(Fn fn) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string out = fn();
        (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return out;
}

TEST(PortReason, PathWithoutDeviceIsNotPresent) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyUSB9"));
    PortProblem p = OpenProblem(missing);
    EXPECT_EQ(p.kind, PortProblemKind::NotPresent);
    EXPECT_EQ(p.Text(), missing + QStringLiteral(" 不存在: 设备没有接上或路径有误"));

    // A link left behind by a tool whose device went away says where it pointed.
    const QString link = dir.filePath(QStringLiteral("krv"));
    ASSERT_EQ(::symlink("/dev/pts/987654", QFile::encodeName(link).constData()), 0);
    p = OpenProblem(link);
    EXPECT_EQ(p.kind, PortProblemKind::NotPresent);
    EXPECT_TRUE(p.Text().contains(QStringLiteral("/dev/pts/987654"))) << p.Text().toStdString();

    PortAssignment none;
    QtSerialPortAdapter port(none);
    LineSettings line;
    line.portNumber = 4;
    port.SetLine(line);
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.LastProblem().kind, PortProblemKind::NotAssigned);
    EXPECT_TRUE(port.LastProblem().Text().contains(QStringLiteral("--port COM4=")));
}

// A serial device as the system gives it: owned by root, group dialout, rw for owner and group only.
// Root opens it all the same, so the open is tried by a child that has dropped to an ordinary user.
TEST(PortReason, DeviceNodeWithoutPermissionNamesTheGroupToJoin) {
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    const QByteArray path = QFile::encodeName(pty.path);
    const bool root = ::geteuid() == 0;
    if (root) {
        if (::chown(path.constData(), 0, 20) != 0 || ::chmod(path.constData(), 0660) != 0)
            GTEST_SKIP() << "cannot give the test device to root:dialout";
    } else {
        // As an ordinary user: a device of ours that we may not open stands in for one of root's.
        ASSERT_EQ(::chmod(path.constData(), 0), 0);
    }
    const std::string told = InChild([&] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return std::string("could not drop to nobody");
        const PortProblem p = OpenProblem(pty.path);
        return std::to_string(static_cast<int>(p.kind)) + "|" + p.Text().toStdString();
    });
    ASSERT_EQ(told.substr(0, told.find('|')),
              std::to_string(static_cast<int>(PortProblemKind::PermissionDenied)))
        << told;
    if (root) {
        EXPECT_NE(told.find("请把用户加入 dialout 组 (sudo usermod -aG dialout $USER)"), std::string::npos)
            << told;
    } else {
        EXPECT_NE(told.find("权限不足"), std::string::npos) << told;
    }
}

// The advice for a node the user may not open, from the node's group and mode and the user's groups:
// joining the group only where that lets the user in, else the rule that gives the group its rights.
TEST(PortReason, PermissionAdviceFitsTheNodeAndTheUsersGroups) {
    const group* dialout = ::getgrnam("dialout");
    if (!dialout) GTEST_SKIP() << "no group dialout on this system";
    const QString dev = QStringLiteral("/dev/ttyUSB0");
    const QString join =
        dev +
        QStringLiteral(" 权限不足: 请把用户加入 dialout 组 (sudo usermod -aG dialout $USER)，然后重新登录");
    const QString relogin = dev + QStringLiteral(" 权限不足: 用户已加入 dialout 组，但须重新登录后才生效");
    const auto udevOnly = [&](const char* mode) {
        return dev + QStringLiteral(
                         " 权限不足: 用户已在 dialout 组中，设备 (权限 %1) 仍不让读写: "
                         "请用 udev 规则给它 MODE=\"0660\", GROUP=\"dialout\"")
                         .arg(QLatin1String(mode));
    };
    const auto udevAndJoin = [&](const char* mode) {
        return dev + QStringLiteral(
                         " 权限不足: 设备的权限 (%1) 只许其所有者读写: 请用 udev 规则给它 "
                         "MODE=\"0660\", GROUP=\"dialout\"，再把用户加入 dialout 组 (sudo usermod "
                         "-aG dialout $USER)，然后重新登录")
                         .arg(QLatin1String(mode));
    };
    const struct {
        mode_t mode;
        bool inSession;
        bool listed;  // in the group file, whether or not the session has the group yet
        QString advice;
    } cases[] = {
        {0660, false, false, join},
        {0660, false, true, relogin},
        {0660, true, true, udevOnly("0660")},  // some other rule keeps the group out
        {0600, true, true, udevOnly("0600")},
        {0600, false, true, udevAndJoin("0600")},
        {0600, false, false, udevAndJoin("0600")},
        {0640, false, false, udevAndJoin("0640")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 session %2 listed %3")
                         .arg(c.mode, 4, 8, QLatin1Char('0'))
                         .arg(c.inSession)
                         .arg(c.listed)
                         .toStdString());
        struct stat node {};
        node.st_mode = S_IFCHR | c.mode;
        node.st_gid = dialout->gr_gid;
        const PortProblem p = PermissionProblem(dev, node, c.inSession, c.listed);
        EXPECT_EQ(p.kind, PortProblemKind::PermissionDenied);
        EXPECT_EQ(p.Text(), c.advice);
    }
    // A node of root's own group: there is no group to join before a rule gives it one.
    struct stat rootOnly {};
    rootOnly.st_mode = S_IFCHR | 0600;
    EXPECT_EQ(PermissionProblem(dev, rootOnly, true, true).Text(),
              dev + QStringLiteral(" 权限不足: 请让设备属于 dialout 组 (udev 规则)，把用户加入 dialout 组 "
                                   "(sudo usermod -aG dialout $USER)，然后重新登录"));
}

// Another program holds the device the way serial programs do: a lock file with its pid, and the
// terminal opened exclusively.
TEST(PortReason, DeviceHeldByAnotherProgramNamesIt) {
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        PortAssignment ports;
        ports.paths[1] = pty.path;
        ports.present[1] = true;
        QtSerialPortAdapter port(ports);
        LineSettings line;
        line.portNumber = 1;
        port.SetLine(line);
        const char ok = port.Open() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    const PortProblem p = OpenProblem(pty.path);
    EXPECT_EQ(p.kind, PortProblemKind::InUse);
    EXPECT_TRUE(p.Text().contains(QStringLiteral("正被其他程序使用"))) << p.Text().toStdString();
    EXPECT_TRUE(p.Text().contains(QString::number(holder))) << p.Text().toStdString();

    (void)!::write(release[1], "x", 1);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(release[1]);
    // Once the other program is gone the port opens: its lock is not taken for a holder.
    EXPECT_EQ(OpenProblem(pty.path).kind, PortProblemKind::None);
}

// A program that opens the terminal exclusively without a lock file (TIOCEXCL): busy for a user; root
// is let through by the kernel, so the case only exists for an ordinary user.
TEST(PortReason, DeviceOpenedExclusivelyIsInUse) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens an exclusive terminal all the same";
    Pty pty;
    const int fd = ::open(QFile::encodeName(pty.path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ioctl(fd, TIOCEXCL), 0);
    const PortProblem p = OpenProblem(pty.path);
    ::close(fd);
    EXPECT_EQ(p.kind, PortProblemKind::InUse) << p.Text().toStdString();
}

// The device goes away under an open port (the adapter pulled; here the far end of the terminal): its
// node goes, or another device takes the name at once (a pseudo-terminal's number is given to the next
// one opened, on a busy machine within the millisecond; here a link to the port is pointed at a new
// terminal before the loss is seen). Either way it was removed, not merely failing.
TEST(PortReason, DeviceRemovedWhileOpen) {
    for (const bool nameTakenAtOnce : {false, true}) {
        SCOPED_TRACE(nameTakenAtOnce ? "another terminal takes the name" : "the node goes");
        QTemporaryDir dir;
        auto pty = std::make_unique<Pty>();
        ASSERT_FALSE(pty->path.isEmpty());
        const QString link = dir.filePath(QStringLiteral("ttyKRV"));
        const QByteArray linkName = QFile::encodeName(link);
        ASSERT_EQ(::symlink(QFile::encodeName(pty->path).constData(), linkName.constData()), 0);
        PortAssignment ports;
        ports.paths[1] = nameTakenAtOnce ? link : pty->path;
        ports.present[1] = true;
        QtSerialPortAdapter port(ports);
        Events events;
        port.SetEvents(&events);
        std::vector<PortProblem> told;
        port.onProblem = [&told](const PortProblem& p) { told.push_back(p); };
        LineSettings line;
        line.portNumber = 1;
        port.SetLine(line);
        // Through the link the terminal's refusal of the line settings is told under the link's name,
        // not a /dev/pts path that the test main takes as platform noise.
        test::ExpectQtWarnings refusedLine(QStringLiteral(": Invalid argument"), false);
        ASSERT_TRUE(port.Open());
        pty.reset();  // the master closes: the terminal is gone
        Pty other;
        if (nameTakenAtOnce) {
            ASSERT_EQ(::unlink(linkName.constData()), 0);
            ASSERT_EQ(::symlink(QFile::encodeName(other.path).constData(), linkName.constData()), 0);
        }
        ASSERT_TRUE(WaitFor([&] { return !told.empty(); }, 3000));
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(events.failures, 1);
        EXPECT_EQ(told[0].kind, PortProblemKind::Removed) << told[0].Text().toStdString();
        EXPECT_TRUE(told[0].Text().contains(QStringLiteral("在通讯中被移除")));
    }
}

}  // namespace
}  // namespace krv
