// One plant line's schedule against krvsim or a far end the test plays itself: how it goes back to a
// port it lost, how it answers the set requests under way when it stops or loses its port, and what it
// calls stale.
#include "collect/line_poller.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "collect/station_json.h"
#include "model/poll_blocks.h"
#include "model/register_map.h"
#include "plant_fixture.h"

namespace krv::collect {
namespace {

using test::WaitUntil;

// The live blocks of the station that its model holds stale, by BlockId.
QString StaleLiveBlocks(const Station& st) {
    QStringList ids;
    for (const PollBlock& b : PollBlocks())
        if (b.decoder == BlockDecoder::Live && st.Model().IsStale(b.id)) ids << QString::number(int(b.id));
    return ids.join(',');
}

class PassCount : public ModelListener {
public:
    void OnLivePass(const ControllerModel&) override { ++passes; }
    int passes = 0;
};

QString Refusing(uint16_t reg) {
    return QString::number(reg);
}

// Step 5 of the alternate pass reads the temperature unit at access level 0 and the set values again
// above it, never both: the block the poll does not ask for is no reason to call the station stale.
// A station that refuses one live register (one it lacks) is stale, though it answers the rest, and its
// passes still end and are published: the access level, the pass's last block, too.
TEST(LinePoller, OnlyALiveBlockThePollAsksForAndDoesNotGetMakesAStationStale) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QStringList options;
        bool stale;
    };
    const Case cases[] = {
        {"level0", {"--access-level", "0"}, false},
        {"level2", {"--access-level", "2"}, false},
        {"refusedPv", {"--exception-reg", Refusing(reg::kMeasuredValue)}, true},
        {"refusedSv", {"--exception-reg", Refusing(reg::kSetValue)}, true},
        {"refusedOut1", {"--exception-reg", Refusing(reg::kOutput1Level)}, true},
        {"refusedLamps", {"--exception-reg", Refusing(reg::kLampStatus)}, true},
        {"refusedChange", {"--exception-reg", Refusing(reg::kChangeIndicator)}, true},
        {"refusedAccessLevel", {"--exception-reg", Refusing(reg::kAccessLevel)}, true},
    };
    struct Line {
        PassCount count;  // outlives the poller that tells it
        const Case* c;
        test::Station sim;
        std::unique_ptr<LinePoller> poller;
    };
    std::vector<std::unique_ptr<Line>> lines;
    for (const Case& c : cases) {
        auto l = std::make_unique<Line>();
        l->c = &c;
        const QString path = dir.path() + "/" + c.name;
        ASSERT_TRUE(l->sim.Start(path, QStringList{"--address", "1"} + c.options)) << c.name;
        LineConfig lc;
        lc.name = QLatin1String(c.name);
        lc.port = path;
        lc.timeoutMs = 200;
        lc.stations.push_back({1, 1});
        l->poller = std::make_unique<LinePoller>(lc);
        l->poller->Stations().front()->Model().AddListener(&l->count);
        l->poller->Start();
        lines.push_back(std::move(l));
    }
    for (auto& l : lines) {
        Station& st = *l->poller->Stations().front();
        ASSERT_TRUE(WaitUntil([&] { return st.Online(); }, 5000)) << l->c->name;
    }
    WaitUntil([] { return false; }, 2000);  // many passes of both kinds
    for (auto& l : lines) {
        Station& st = *l->poller->Stations().front();
        const QJsonObject o = QJsonDocument::fromJson(LiveJson(st, 1)).object();
        EXPECT_TRUE(o.value("online").toBool()) << l->c->name;
        EXPECT_EQ(o.value("stale").toBool(), l->c->stale)
            << l->c->name << ": stale live blocks " << StaleLiveBlocks(st);
        // Some 30 ms a pass here: dozens in two seconds.
        EXPECT_GE(l->count.passes, 10) << l->c->name << ": live passes ended";
        l->poller->Stop();
        st.Model().RemoveListener(&l->count);
    }
}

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

// Ports that never open, told over three of the lost port's 2 s back-offs: a device server that is off
// (every dial refused), an RFC 2217 server that takes the connection but never agrees the line, a device
// path that is missing, and device servers whose serial side is gone: one drops every connection at
// once, one answers the request with a line of text and then drops it. Each is told once, and never as
// open again.
TEST(LinePoller, APortThatNeverOpensIsToldOnceAndNeverAsOpenAgain) {
    QTcpServer mute;  // takes every connection and says nothing
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    QTcpServer dropping;  // takes every connection and drops it at once
    ASSERT_TRUE(dropping.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&dropping, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* c = dropping.nextPendingConnection()) {
            c->abort();
            c->deleteLater();
        }
    });
    QTcpServer busy;  // answers with a line of text and drops the connection
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&busy, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* c = busy.nextPendingConnection()) {
            QObject::connect(c, &QTcpSocket::readyRead, c, [c] {
                c->readAll();
                c->write("Error: port in use\r\n");
                c->flush();
                c->disconnectFromHost();
            });
            QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
        }
    });
    const quint16 refused = test::FreeTcpPort();
    ASSERT_NE(refused, 0);
    struct Entry {
        QString port;
        const char* told;
    };
    const Entry entries[] = {
        {QStringLiteral("tcp://127.0.0.1:%1").arg(refused), "cannot be opened"},
        {QStringLiteral("rfc2217://127.0.0.1:%1").arg(mute.serverPort()), "cannot be opened"},
        {QStringLiteral("/tmp/krv-line-poller-no-such-device"), "cannot be opened"},
        {QStringLiteral("tcp://127.0.0.1:%1").arg(dropping.serverPort()), "lost"},
        {QStringLiteral("tcp://127.0.0.1:%1").arg(busy.serverPort()), "lost"},
    };
    struct Line {
        std::unique_ptr<LinePoller> poller;
        QStringList said;
    };
    std::vector<std::unique_ptr<Line>> lines;
    for (const Entry& entry : entries) {
        auto l = std::make_unique<Line>();
        LineConfig lc;
        lc.name = "dev";
        lc.port = entry.port;
        lc.retryMs = 10000;  // the back-off of a lost port is min(Retry, 2 s)
        lc.stations.push_back({1, 1});
        l->poller = std::make_unique<LinePoller>(lc);
        l->poller->onProblem = [said = &l->said](const QString& m) { *said << m; };
        l->poller->Start();
        lines.push_back(std::move(l));
    }
    WaitUntil([] { return false; }, 7000);
    for (size_t n = 0; n < lines.size(); ++n) {
        lines[n]->poller->Stop();
        const QStringList& said = lines[n]->said;
        EXPECT_EQ(said.size(), 1) << entries[n].port << ":\n" << said.join('\n');
        if (said.isEmpty()) continue;
        EXPECT_TRUE(said.first().contains(entries[n].told)) << entries[n].port << ": " << said.first();
    }
}

// A device server switched off and on again, then off: its line is told not opened once while it is
// off, open again once when its connection is made, and lost once when it goes away again.
TEST(LinePoller, AServerThatComesBackIsToldOnceAsOpenAgain) {
    const quint16 port = test::FreeTcpPort();
    ASSERT_NE(port, 0);
    LineConfig lc;
    lc.name = "dev";
    lc.port = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    lc.retryMs = 10000;
    lc.stations.push_back({1, 1});
    LinePoller poller(lc);
    QStringList said;
    poller.onProblem = [&](const QString& m) { said << m; };
    poller.Start();
    WaitUntil([] { return false; }, 4500);  // refused at the start and at two retries
    ASSERT_EQ(said.size(), 1) << said.join('\n');
    EXPECT_TRUE(said.last().contains("cannot be opened")) << said.last();

    // On again; it takes the connection and its controller stays silent.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    std::vector<QTcpSocket*> taken;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* c = server.nextPendingConnection())
            taken.push_back(c);
    });
    ASSERT_TRUE(WaitUntil([&] { return said.size() >= 2; }, 3000)) << said.join('\n');
    EXPECT_TRUE(said.last().contains("open again")) << said.last();
    EXPECT_TRUE(poller.PortOpen());
    WaitUntil([] { return false; }, 3000);  // the station times out; the connection stays
    ASSERT_EQ(said.size(), 2) << said.join('\n');
    EXPECT_EQ(taken.size(), 1u);

    // Off again.
    server.close();
    for (QTcpSocket* c : taken)
        c->abort();
    ASSERT_TRUE(WaitUntil([&] { return said.size() >= 3; }, 3000)) << said.join('\n');
    EXPECT_TRUE(said.last().contains("lost")) << said.last();
    WaitUntil([] { return false; }, 4500);
    poller.Stop();
    EXPECT_EQ(said.size(), 3) << said.join('\n');
}

// The collector stops while set-value writes are under way: each request gets one answer. The one
// whose write is on the line may have reached the controller and is told so, not also "stopping" for
// its read-back; the one queued behind it is told the collector is stopping.
TEST(LinePoller, AtAStopEveryUnfinishedSetRequestIsAnsweredOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::Station sim;
    // The first write's reply comes late, so that the stop finds it on the line.
    ASSERT_TRUE(sim.Start(dir.path() + "/s1", {"--address", "1", "--late", "250", "--late-reg",
                                               QString::number(reg::kSetValueWrite)}));
    LineConfig lc;
    lc.name = "L";
    lc.port = dir.path() + "/s1";
    lc.timeoutMs = 1000;
    lc.stations.push_back({1, 1});
    LinePoller poller(lc);
    std::vector<SetResult> results;
    poller.onSetResult = [&](Station&, const SetResult& r) { results.push_back(r); };
    poller.Start();
    Station& st = *poller.Stations().front();
    ASSERT_TRUE(WaitUntil([&] { return st.Online(); }, 5000));
    for (const char* id : {"one", "two"}) {
        SetRequest req;
        req.channel = QByteArray(id) == "one" ? 1 : 2;
        req.word = 1000;
        req.id = QLatin1String(id);
        poller.QueueSet(st, req);
    }
    // The next visit sends the first write; its reply is 250 ms late.
    WaitUntil([] { return false; }, 120);
    poller.Stop();
    QStringList said;
    for (const SetResult& r : results)
        said << r.request.id + ": " + r.error;
    ASSERT_EQ(results.size(), 2u) << said.join('\n');
    EXPECT_EQ(results[0].request.id, "one");
    EXPECT_TRUE(results[0].error.contains("may have reached the controller")) << said.join('\n');
    EXPECT_EQ(results[1].request.id, "two");
    EXPECT_TRUE(results[1].error.contains("stopping")) << said.join('\n');
    for (const SetResult& r : results)
        EXPECT_FALSE(r.ok);
}

// The parameter blocks a station's model decodes.
class ParameterBlocks : public ModelListener {
public:
    void OnBlockDecoded(const PollBlock& block, const ControllerModel&) override {
        if (block.decoder == BlockDecoder::Parameters) ++count;
    }
    int count = 0;
};

// A unit swapped for one of another layout and firmware faster than the station goes offline (here it
// never does): its firmware and parameters are read again once the new layout shows, not left as the
// old unit's.
TEST(LinePoller, AUnitOfAnotherLayoutInTheSamePlaceHasItsFirmwareAndParametersReadAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString simPath = dir.path() + "/sim";
    const QString busPath = dir.path() + "/bus";
    auto old = std::make_unique<test::Station>();
    ASSERT_TRUE(old->Start(simPath, {"--address", "1", "--version-word", "0x0190"}));
    test::PtyBus bus;
    ASSERT_TRUE(bus.Start(busPath, 38400, {simPath}));
    LineConfig lc;
    lc.name = QStringLiteral("swap");
    lc.port = busPath;
    lc.timeoutMs = 200;
    lc.offlineAfter = 100;
    lc.stations.push_back({1, 1});
    LinePoller poller(lc);
    Station& st = *poller.Stations().front();
    ParameterBlocks read;
    st.Model().AddListener(&read);
    poller.Start();
    constexpr int kParamSteps = steps::kCalibFirst - steps::kParamFirst;
    // The old unit's parameter block read through.
    ASSERT_TRUE(WaitUntil([&] { return st.Online() && read.count >= kParamSteps; }, 10000));
    ASSERT_EQ(st.Model().channelCount, 8);
    ASSERT_EQ(st.Model().firmwareVersion.value, 0x0190);

    old.reset();
    test::Station swapped;
    ASSERT_TRUE(swapped.Start(simPath, {"--address", "1", "--channels", "4", "--version-word", "0x0201"}));
    read.count = 0;
    ASSERT_TRUE(WaitUntil([&] { return st.Model().channelCount == 4; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return st.Model().firmwareVersion.value == 0x0201; }, 5000))
        << "firmware " << VersionText(st.Model().firmwareVersion.value);
    EXPECT_TRUE(WaitUntil([&] { return read.count >= kParamSteps; }, 10000))
        << read.count << " parameter blocks read since the swap";
    EXPECT_TRUE(st.Online());
    poller.Stop();
    st.Model().RemoveListener(&read);
}

// A station that has not answered since the start is told once, with what came in its place when
// frames came that were no answer (here every reply carries the next address); one that answers is
// told by the collector as answering, not here.
TEST(LinePoller, AStationThatNeverAnswersIsToldOnceWithWhatCameInstead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    test::Station wrong, fine;
    ASSERT_TRUE(wrong.Start(d + "/s1", {"--address", "1", "--wrong-address", "1"}));
    ASSERT_TRUE(fine.Start(d + "/s3", {"--address", "3"}));
    test::PtyBus bus;
    ASSERT_TRUE(bus.Start(d + "/bus", 38400, {d + "/s1", d + "/s3"}));
    LineConfig lc;
    lc.name = QStringLiteral("L");
    lc.port = d + "/bus";
    lc.timeoutMs = 100;
    lc.retryMs = 300;
    for (int a : {1, 2, 3})
        lc.stations.push_back({a, 1});
    LinePoller poller(lc);
    QStringList said;
    poller.onNoAnswer = [&](const QString& m) { said << m; };
    poller.Start();
    // Several retries of the silent ones.
    ASSERT_TRUE(WaitUntil([&] { return poller.Stations()[2]->Online(); }, 5000))
        << said.join('\n').toStdString();
    QElapsedTimer t;
    t.start();
    WaitUntil([&] { return t.elapsed() > 1500; }, 3000);
    poller.Stop();
    EXPECT_EQ(said, (QStringList{"station 1 on line L does not answer: a reply came, but no answer (wrong "
                                 "address: from station 2)",
                                 "station 2 on line L does not answer"}));
}

// A set-value write whose echo never comes may still have been carried out, and the answer says so:
// its echo is always late (three tries, each unanswered), or the line's port goes away while the echo
// is awaited (the cable pulled). Either way the controller does hold the new value afterwards.
TEST(LinePoller, AWriteWithoutItsEchoIsToldAsOneThatMayHaveReachedTheController) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        int lateMs;     // the echo of every write
        int timeoutMs;  // the line's
        bool pulled;    // the port goes away while the first echo is awaited
        const char* said;
    };
    const Case cases[] = {
        {"late", 1000, 200, false,
         "no answer from station 1 to the write; it may have reached the controller"},
        {"pulled", 3000, 5000, true,
         "the port of line pulled was lost before the write was confirmed; it may have reached the "
         "controller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString simPath = dir.path() + "/sim-" + c.name;
        const QString busPath = dir.path() + "/bus-" + c.name;
        test::Station sim;
        ASSERT_TRUE(sim.Start(simPath, {"--address", "1", "--late", QString::number(c.lateMs), "--late-reg",
                                        QString::number(reg::kSetValueWrite)}));
        test::PtyBus bus;
        ASSERT_TRUE(bus.Start(busPath, 38400, {simPath}));
        LineConfig lc;
        lc.name = QLatin1String(c.name);
        lc.port = busPath;
        lc.timeoutMs = c.timeoutMs;
        lc.offlineAfter = 10;  // the unanswered tries do not take the station offline
        lc.stations.push_back({1, 1});
        LinePoller poller(lc);
        std::vector<SetResult> results;
        poller.onSetResult = [&](Station&, const SetResult& r) { results.push_back(r); };
        poller.Start();
        Station& st = *poller.Stations().front();
        ASSERT_TRUE(WaitUntil([&] { return st.Online(); }, 5000));
        ASSERT_NE(st.Model().Channel(1).sv.value.word, 777);
        SetRequest request;
        request.channel = 1;
        request.word = 777;
        request.id = QLatin1String(c.name);
        poller.QueueSet(st, request);
        if (c.pulled) {
            WaitUntil([] { return false; }, 800);  // the write is out, its echo 3 s away
            ASSERT_TRUE(results.empty());
            bus.Stop();
            ASSERT_TRUE(WaitUntil([&] { return !results.empty(); }, 3000));
            ASSERT_TRUE(bus.Start(busPath, 38400, {simPath}));
        }
        ASSERT_TRUE(WaitUntil([&] { return !results.empty(); }, 10000));
        ASSERT_TRUE(
            WaitUntil([&] { return st.Online() && st.Model().Channel(1).sv.value.word == 777; }, 15000))
            << "the controller should hold 77.7";
        poller.Stop();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].ok);
        EXPECT_EQ(results[0].error.toStdString(), c.said);
    }
}

// A set request to a controller locked at access level 4, where no set value may be changed, is
// answered at once as refused and nothing is written; at level 3 (the reduced view, which keeps the set
// values) it is written and read back.
TEST(LinePoller, ASetRequestToALockedControllerIsRefusedAndNotWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* level;
        bool written;
    };
    for (const Case& c : {Case{"3", true}, Case{"4", false}}) {
        SCOPED_TRACE(c.level);
        test::Station sim;
        const QString path = dir.path() + "/level" + c.level;
        ASSERT_TRUE(sim.Start(path, {"--address", "1", "--access-level", c.level}));
        LineConfig lc;
        lc.name = "L";
        lc.port = path;
        lc.timeoutMs = 200;
        lc.stations.push_back({1, 1});
        LinePoller poller(lc);
        std::vector<SetResult> results;
        poller.onSetResult = [&](Station&, const SetResult& r) { results.push_back(r); };
        poller.Start();
        Station& st = *poller.Stations().front();
        ASSERT_TRUE(WaitUntil([&] { return st.Online() && st.Model().accessLevel.at.Known(); }, 5000));
        ASSERT_NE(st.Model().Channel(1).sv.value.word, 1234);
        SetRequest req;
        req.channel = 1;
        req.word = 1234;  // 123.4
        req.id = "t1";
        poller.QueueSet(st, req);
        ASSERT_TRUE(WaitUntil([&] { return !results.empty(); }, 5000));
        EXPECT_EQ(results[0].ok, c.written) << results[0].error;
        if (!c.written) {
            EXPECT_TRUE(results[0].error.contains("access level 4")) << results[0].error;
        }
        // Several visits: their live blocks bring the set value the controller holds.
        WaitUntil([&] { return st.Model().Channel(1).sv.value.word == 1234; }, 1500);
        EXPECT_EQ(st.Model().Channel(1).sv.value.word == 1234, c.written)
            << "the controller holds " << st.Model().Channel(1).sv.value.word;
        EXPECT_EQ(results.size(), 1u);
        poller.Stop();
    }
}

}  // namespace
}  // namespace krv::collect
