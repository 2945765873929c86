// The broker the collector's tests publish to starts for a user who is not root, whose PATH lacks
// /usr/sbin, where Debian puts mosquitto.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "plant_fixture.h"
#include "support/system_program.h"

namespace krv::test {
namespace {

TEST(BrokerUserPath, TheBrokerStartsAndTakesAClientWithAnOrdinaryUsersPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OrdinaryUserPath path;
    Broker broker;
    ASSERT_TRUE(broker.Start(dir.path())) << "mosquitto did not start";
    MqttProbe probe;
    EXPECT_TRUE(probe.Start(broker.Port(), 5000)) << "the broker does not take a client";
}

}  // namespace
}  // namespace krv::test
