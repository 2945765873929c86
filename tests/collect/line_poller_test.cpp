// One plant line's schedule against krvsim or a far end the test plays itself: how it goes back to a
// port it lost, how it answers the set requests under way when it stops, and what it calls stale.
#include "collect/line_poller.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "plant_fixture.h"

namespace krv::collect {
namespace {

using test::WaitUntil;

// A busy serial device server: it answers the first request with a line of text and closes the
// connection at once. The loss comes between two visits (the broken reply has ended the visit already),
// and the port is opened again only after the back-off, not at once, some twenty times a second.
TEST(LinePoller, APortLostBetweenVisitsIsOpenedAgainOnlyAfterTheBackOff) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> connectedAt;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* c = server.nextPendingConnection()) {
            connectedAt.push_back(clock.elapsed());
            QObject::connect(c, &QTcpSocket::readyRead, c, [c] {
                c->readAll();
                c->write("Error: port in use\r\n");
                c->flush();
                c->disconnectFromHost();
            });
            QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
        }
    });
    LineConfig lc;
    lc.name = "dev";
    lc.port = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
    lc.retryMs = 10000;  // the back-off of a lost port is min(Retry, 2 s)
    lc.stations.push_back({1, 1});
    LinePoller poller(lc);
    QStringList said;
    poller.onProblem = [&](const QString& m) { said << m; };
    poller.Start();
    ASSERT_TRUE(WaitUntil([&] { return connectedAt.size() >= 2; }, 6000)) << said.join('\n');
    poller.Stop();
    // Timers may fire a little early; twenty a second would be 50 ms apart.
    EXPECT_GE(connectedAt[1] - connectedAt[0], 1800) << said.join('\n');
    EXPECT_TRUE(said.first().contains("lost")) << said.join('\n');
}

}  // namespace
}  // namespace krv::collect
