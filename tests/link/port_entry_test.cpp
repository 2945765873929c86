// What a COM number may stand for: a device path or a serial device server, from --port and [ports].
#include <gtest/gtest.h>

#include "link/port_list.h"

namespace krv {
namespace {

// Each row is parsed on its own. An accepted row must match in kind, in device or host, and in
// port; a refused row only has to give a reason containing the row's fragment, so the full wording
// may change without breaking the test.
TEST(PortTarget, DevicesAndServersAndWhatIsRefused) {
    struct Case {
        const char* text;
        bool ok;
        // Compared only when ok is true; in a refused row it is a filler, as are the empty host
        // and the port 0.
        PortKind kind;
        const char* deviceOrHost;
        int port;
        const char* error;  // part of the reason when refused
    };
    // The port must lie in 1 to 65535: 0 and 65536 sit just outside, and the twenty-digit number,
    // too big even for 64 bits, must get the same range reason instead of wrapping into a valid
    // port. A bare IPv6 address is refused because its last colon could belong to the address or
    // start the port.
    const Case cases[] = {
        {"/dev/ttyUSB0", true, PortKind::Device, "/dev/ttyUSB0", 0, ""},
        {" /tmp/krv-pty ", true, PortKind::Device, "/tmp/krv-pty", 0, ""},
        {"tcp://192.168.1.20:4001", true, PortKind::Tcp, "192.168.1.20", 4001, ""},
        {"TCP://plant-gw:4001/", true, PortKind::Tcp, "plant-gw", 4001, ""},
        {"rfc2217://127.0.0.1:2217", true, PortKind::Rfc2217, "127.0.0.1", 2217, ""},
        {"rfc2217://[::1]:2217", true, PortKind::Rfc2217, "::1", 2217, ""},
        {"", false, PortKind::Device, "", 0, "no device"},
        {"tcp://192.168.1.20", false, PortKind::Tcp, "", 0, "1 to 65535"},
        {"tcp://192.168.1.20:0", false, PortKind::Tcp, "", 0, "1 to 65535"},
        {"tcp://192.168.1.20:70000", false, PortKind::Tcp, "", 0, "1 to 65535"},
        {"tcp://[::1]:65536", false, PortKind::Tcp, "", 0, "1 to 65535"},
        {"tcp://gw:99999999999999999999", false, PortKind::Tcp, "", 0, "1 to 65535"},
        {"tcp://gw:-1", false, PortKind::Tcp, "", 0, "HOST:PORT"},
        {"tcp://::1:4001", false, PortKind::Tcp, "", 0,
         "IPv6 address goes in brackets: tcp://[ADDRESS]:PORT"},
        {"rfc2217://fe80::1:2217/", false, PortKind::Rfc2217, "", 0, "brackets: rfc2217://[ADDRESS]:PORT"},
        {"tcp://[fe80::2]:4001", true, PortKind::Tcp, "fe80::2", 4001, ""},
        {"tcp://:4001", false, PortKind::Tcp, "", 0, "HOST:PORT"},
        {"tcp://user@gw:4001", false, PortKind::Tcp, "", 0, "HOST:PORT"},
        {"tcp://gw:4001/path", false, PortKind::Tcp, "", 0, "HOST:PORT"},
        {"telnet://gw:23", false, PortKind::Tcp, "", 0, "only tcp:// and rfc2217://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PortTarget t;
        QString error;
        // An ASSERT leaves the whole test, so the first row with the wrong verdict keeps the later
        // rows from running.
        ASSERT_EQ(ParsePortTarget(QString::fromUtf8(c.text), &t, &error), c.ok) << error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(t.kind, c.kind);
        // The expected kind picks the field to compare, since a device fills t.device and a server
        // t.host.
        EXPECT_EQ(c.kind == PortKind::Device ? t.device : t.host, QString::fromUtf8(c.deviceOrHost));
        EXPECT_EQ(t.port, c.port);
    }
}

TEST(PortTarget, PortOptionsNameServersLikeDevices) {
    int n = 0;
    QString path;
    ASSERT_TRUE(ParsePortOption(QStringLiteral("COM5=tcp://10.0.0.7:4001"), &n, &path));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(path, QStringLiteral("tcp://10.0.0.7:4001"));
    ASSERT_TRUE(ParsePortOption(QStringLiteral("com6=rfc2217://gw:2217"), &n, &path));
    EXPECT_EQ(n, 6);
    EXPECT_FALSE(ParsePortOption(QStringLiteral("COM7=tcp://gw"), &n, &path)) << "a server needs its port";
    // The server is well formed here, so the refusal comes from the number 21.
    EXPECT_FALSE(ParsePortOption(QStringLiteral("COM21=tcp://gw:4001"), &n, &path));

    // A server entry takes its number like a device; a discovered device fills the next free one.
    const PortAssignment a =
        AssignPorts({{5, QStringLiteral("tcp://gw:4001")}}, {{1, QStringLiteral("rfc2217://gw:2217")}},
                    {QStringLiteral("/dev/ttyUSB0")});
    EXPECT_EQ(a.paths[5], QStringLiteral("tcp://gw:4001"));
    EXPECT_EQ(a.paths[1], QStringLiteral("rfc2217://gw:2217"));
    // Numbers 5 and 1 are taken by the two lists, so the lowest free one is 2.
    EXPECT_EQ(a.paths[2], QStringLiteral("/dev/ttyUSB0"));
}

}  // namespace
}  // namespace krv
