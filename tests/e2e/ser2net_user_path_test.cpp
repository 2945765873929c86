// The serial device server of the transport tests starts for a user who is not root, whose PATH lacks
// /usr/sbin, where Debian puts ser2net.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "serial_server_fixture.h"
#include "support/system_program.h"

namespace krv::test {
namespace {

TEST(Ser2NetUserPath, TheServerStartsAndListensWithAnOrdinaryUsersPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OrdinaryUserPath path;
    Ser2NetProcess server;
    // ser2net opens the device only when a client connects: it listens before the device is there.
    // Start holds only once it listens on both of its ports.
    EXPECT_TRUE(server.Start(dir.filePath(QStringLiteral("tty")))) << server.Output().toStdString();
}

}  // namespace
}  // namespace krv::test
