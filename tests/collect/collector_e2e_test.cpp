// The collector as it runs in a plant: krvset collect as its own process, four krvsim stations on two
// pty buses (line "A": ASCII 38400, stations 3 and 7; line "B": RTU 115200, stations 1 and 2), a real
// mosquitto broker, and an MQTT probe that sees what a SCADA would.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include "plant_fixture.h"

namespace krv::test {
namespace {

// 115200 baud, 8 data bits, even parity, RTU, one stop bit; the address comes from --address.
constexpr int kRtu115200 = 0x0167;

const QStringList kStations = {QStringLiteral("A/3"), QStringLiteral("A/7"), QStringLiteral("B/1"),
                               QStringLiteral("B/2")};

QString Topic(const QString& station, const char* leaf) {
    return QStringLiteral("krv/%1/%2").arg(station, QLatin1String(leaf));
}

// A live message with every channel's measured value fresh.
bool FreshLive(const QJsonObject& o) {
    const QJsonArray channels = o.value(QStringLiteral("channels")).toArray();
    if (!o.value(QStringLiteral("online")).toBool() || channels.isEmpty()) return false;
    for (const QJsonValue& c : channels) {
        const QJsonObject ch = c.toObject();
        if (!ch.value(QStringLiteral("pv")).isDouble()) return false;
        if (!ch.value(QStringLiteral("fresh")).toObject().value(QStringLiteral("pv")).toBool()) return false;
    }
    return true;
}

class CollectorE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString d = dir_.path();
        ASSERT_TRUE(broker_.Start(d));
        ASSERT_TRUE(probe_.Start(broker_.Port(), 5000)) << "the broker did not come up";
        ASSERT_TRUE(a3_.Start(d + "/a3", {"--pace", "--address", "3"}));
        ASSERT_TRUE(a7_.Start(d + "/a7", {"--pace", "--address", "7"}));
        ASSERT_TRUE(
            b1_.Start(d + "/b1", {"--pace", "--settings", QString::number(kRtu115200), "--address", "1"}));
        ASSERT_TRUE(
            b2_.Start(d + "/b2", {"--pace", "--settings", QString::number(kRtu115200), "--address", "2"}));
        ASSERT_TRUE(busA_.Start(d + "/busA", 38400, {d + "/a3", d + "/a7"}));
        ASSERT_TRUE(busB_.Start(d + "/busB", 115200, {d + "/b1", d + "/b2"}));
    }

    void TearDown() override {
        if (collector_) Terminate(*collector_);
    }

    QString WritePlant(bool allowWrites) {
        const QString d = dir_.path();
        const QString path = d + "/plant.ini";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[mqtt]\nHost=127.0.0.1\nPort=%1\nAllowWrites=%2\n\n"
                               "[record]\nFolder=%3/rec\nInterval=0\n\n"
                               "[line A]\nPort=%3/busA\nBaud=38400\nDataBits=7\nParity=even\nFraming=ASCII\n"
                               "Timeout=150\nRetry=1\nOfflineAfter=2\nStations=3, 7\n\n"
                               "[line B]\nPort=%3/busB\nSettings=%4\nTimeout=150\nRetry=1\nOfflineAfter=2\n"
                               "Stations=1 2\n")
                    .arg(broker_.Port())
                    .arg(allowWrites ? "true" : "false")
                    .arg(d)
                    .arg(kRtu115200)
                    .toUtf8());
        return path;
    }

    void StartCollector(bool allowWrites) {
        collector_ = std::make_unique<QProcess>();
        collector_->setProcessChannelMode(QProcess::SeparateChannels);
        collector_->start(BuildDir() + "/src/krvset", {"collect", "--config", WritePlant(allowWrites)});
        ASSERT_TRUE(collector_->waitForStarted(5000));
    }

    // A channel's set value in the station's last live message.
    double LastSv(const QString& station, int channel = 1) {
        return probe_.Json(Topic(station, "live"))
            .back()
            .value("channels")
            .toArray()
            .at(channel - 1)
            .toObject()
            .value("sv")
            .toDouble();
    }

    // Every station online and publishing fresh values.
    void WaitAllLive() {
        for (const QString& s : kStations) {
            ASSERT_TRUE(WaitUntil([&] { return probe_.Last(Topic(s, "online")) == "online"; }, 10000))
                << s.toStdString() << " never came online; collector said:\n"
                << collector_->readAllStandardError().toStdString();
            ASSERT_TRUE(WaitUntil(
                [&] {
                    const auto live = probe_.Json(Topic(s, "live"));
                    return !live.empty() && FreshLive(live.back());
                },
                10000))
                << s.toStdString() << " published no fresh values";
        }
    }

    QJsonObject WaitResult(const QString& station, const QString& id) {
        QJsonObject found;
        WaitUntil(
            [&] {
                for (const QJsonObject& o : probe_.Json(Topic(station, "result")))
                    if (o.value(QStringLiteral("id")).toString() == id) {
                        found = o;
                        return true;
                    }
                return false;
            },
            8000);
        return found;
    }

    QTemporaryDir dir_;
    Broker broker_;
    MqttProbe probe_;
    Station a3_, a7_, b1_, b2_;
    PtyBus busA_, busB_;
    std::unique_ptr<QProcess> collector_;
};

TEST_F(CollectorE2E, EveryStationPublishesAKilledStationGoesOfflineAndComesBackWhileTheOthersGoOn) {
    StartCollector(false);
    WaitAllLive();
    // The live JSON carries the values of every channel of a station.
    const QJsonObject live = probe_.Json(Topic("B/1", "live")).back();
    EXPECT_EQ(live.value("line").toString(), "B");
    EXPECT_EQ(live.value("address").toInt(), 1);
    EXPECT_EQ(live.value("channels").toArray().size(), 8);
    const QJsonObject ch1 = live.value("channels").toArray().at(0).toObject();
    for (const char* key : {"pv", "sv", "out1", "out2", "lamps", "fresh"})
        EXPECT_TRUE(ch1.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(live.value("time").toString().isEmpty());

    a7_.Stop();
    ASSERT_TRUE(WaitUntil([&] { return probe_.Last(Topic("A/7", "online")) == "offline"; }, 5000));
    // Its last word on live says that nothing of it is fresh any more.
    const QJsonObject last = QJsonDocument::fromJson(probe_.Last(Topic("A/7", "live"))).object();
    EXPECT_FALSE(last.value("online").toBool());
    EXPECT_FALSE(FreshLive(last));

    // Nothing else stalls: its neighbour on the same line and the other line keep publishing.
    std::map<QString, int> before;
    for (const QString& s : {QStringLiteral("A/3"), QStringLiteral("B/1"), QStringLiteral("B/2")})
        before[s] = probe_.Count(Topic(s, "live"));
    for (const auto& [s, n] : before)
        EXPECT_TRUE(WaitUntil([&, s = s, n = n] { return probe_.Count(Topic(s, "live")) >= n + 5; }, 5000))
            << s.toStdString() << " stalled while A/7 was away";
    EXPECT_EQ(probe_.Last(Topic("A/3", "online")), "online");

    ASSERT_TRUE(a7_.Start(dir_.path() + "/a7", {"--pace", "--address", "7"}));
    ASSERT_TRUE(WaitUntil([&] { return probe_.Last(Topic("A/7", "online")) == "online"; }, 8000));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto l = probe_.Json(Topic("A/7", "live"));
            return !l.empty() && FreshLive(l.back());
        },
        5000));
}

TEST_F(CollectorE2E, APulledLineGoesOfflineAndIsOpenedAgainWhenItReturnsTheOtherLineGoesOn) {
    StartCollector(false);
    WaitAllLive();
    busB_.Stop();
    for (const QString& s : {QStringLiteral("B/1"), QStringLiteral("B/2")})
        ASSERT_TRUE(WaitUntil([&] { return probe_.Last(Topic(s, "online")) == "offline"; }, 5000)) << s;
    const int n = probe_.Count(Topic("A/3", "live"));
    EXPECT_TRUE(WaitUntil([&] { return probe_.Count(Topic("A/3", "live")) >= n + 5; }, 5000));
    EXPECT_EQ(collector_->state(), QProcess::Running);

    ASSERT_TRUE(busB_.Start(dir_.path() + "/busB", 115200, {dir_.path() + "/b1", dir_.path() + "/b2"}));
    for (const QString& s : {QStringLiteral("B/1"), QStringLiteral("B/2")}) {
        ASSERT_TRUE(WaitUntil([&] { return probe_.Last(Topic(s, "online")) == "online"; }, 8000)) << s;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto l = probe_.Json(Topic(s, "live"));
                return !l.empty() && FreshLive(l.back());
            },
            5000))
            << s;
    }
}

// A write whose echo is lost on the line is tried again at the station's next visit, and answered
// once it is acknowledged and read back: a noisy line costs a moment, not a failed set value.
TEST_F(CollectorE2E, ASetValueWhoseEchoIsLostIsWrittenAgainAndReadBack) {
    b2_.Stop();
    // Station B/2 answers its first write to channel 3's set value far too late for the line.
    ASSERT_TRUE(
        b2_.Start(dir_.path() + "/b2", {"--pace", "--settings", QString::number(kRtu115200), "--address", "2",
                                        "--late", "3000", "--late-reg", "0x100A", "--late-times", "1"}));
    StartCollector(true);
    WaitAllLive();

    probe_.Publish(Topic("B/2", "set"), R"({"channel": 3, "sv": "87.5", "id": "again"})");
    const QJsonObject r = WaitResult("B/2", "again");
    ASSERT_FALSE(r.isEmpty()) << "no answer on result";
    EXPECT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    EXPECT_DOUBLE_EQ(r.value("value").toDouble(), 87.5);
    // One answer only, the good one.
    int answers = 0;
    for (const QJsonObject& o : probe_.Json(Topic("B/2", "result")))
        answers += o.value("id").toString() == "again";
    EXPECT_EQ(answers, 1);
}

TEST_F(CollectorE2E, ASetValueOverMqttReachesTheControllerAndIsReadBackRefusalsAreAnswered) {
    StartCollector(true);
    WaitAllLive();

    probe_.Publish(Topic("B/2", "set"), R"({"channel": 3, "sv": "123.4", "id": "w1"})");
    const QJsonObject ok = WaitResult("B/2", "w1");
    ASSERT_FALSE(ok.isEmpty()) << "no answer on result";
    EXPECT_TRUE(ok.value("ok").toBool()) << ok.value("error").toString().toStdString();
    EXPECT_DOUBLE_EQ(ok.value("value").toDouble(), 123.4);
    // The poll sees the controller hold it: channel 3 of B/2, and only there.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto l = probe_.Json(Topic("B/2", "live"));
            return !l.empty() &&
                   l.back().value("channels").toArray().at(2).toObject().value("sv").toDouble() == 123.4;
        },
        5000));
    const auto other = probe_.Json(Topic("B/1", "live")).back();
    EXPECT_EQ(other.value("channels").toArray().at(2).toObject().value("sv").toDouble(), 100.0);

    // Refused by the controller (above the input range), refused by the entry check, and malformed.
    struct Case {
        const char* payload;
        const char* id;
        const char* error;
    };
    const Case cases[] = {
        {R"({"channel": 3, "sv": 1500, "id": "r1"})", "r1", "refused"},
        {R"({"channel": 3, "sv": "5000", "id": "r2"})", "r2", "outside -3276.8 to 3276.7"},
        {R"({"channel": 3, "sv": "12x", "id": "r3"})", "r3", "not a number"},
        {R"({"channel": 9, "sv": "10", "id": "r4"})", "r4", "channel must be a number 1 to 8"},
        {R"({"channel": 1, "id": "r5"})", "r5", "sv must be"},
    };
    for (const Case& c : cases) {
        probe_.Publish(Topic("B/2", "set"), c.payload);
        const QJsonObject r = WaitResult("B/2", QLatin1String(c.id));
        ASSERT_FALSE(r.isEmpty()) << c.payload;
        EXPECT_FALSE(r.value("ok").toBool()) << c.payload;
        EXPECT_TRUE(r.value("error").toString().contains(QLatin1String(c.error)))
            << c.payload << ": " << r.value("error").toString().toStdString();
    }
    // Not JSON at all: answered too, without an id.
    const int results = probe_.Count(Topic("B/2", "result"));
    probe_.Publish(Topic("B/2", "set"), "150");
    ASSERT_TRUE(WaitUntil([&] { return probe_.Count(Topic("B/2", "result")) > results; }, 5000));
    EXPECT_FALSE(QJsonDocument::fromJson(probe_.Last(Topic("B/2", "result"))).object().value("ok").toBool());
    // None of the refused values reached the controller.
    const int n = probe_.Count(Topic("B/2", "live"));
    ASSERT_TRUE(WaitUntil([&] { return probe_.Count(Topic("B/2", "live")) >= n + 3; }, 5000));
    EXPECT_EQ(LastSv("B/2", 3), 123.4);
}

TEST_F(CollectorE2E, SigtermFlushesTheDatabasesSaysEveryStationOfflineAndExitsWithinASecond) {
    StartCollector(false);
    WaitAllLive();
    // Writes are not allowed here: a set request is not taken.
    probe_.Publish(Topic("A/3", "set"), R"({"channel": 1, "sv": "200.0", "id": "no"})");
    const int n = probe_.Count(Topic("A/3", "live"));
    ASSERT_TRUE(WaitUntil([&] { return probe_.Count(Topic("A/3", "live")) >= n + 5; }, 5000));
    EXPECT_EQ(probe_.Count(Topic("A/3", "result")), 0);
    EXPECT_EQ(LastSv("A/3"), 100.0);

    QElapsedTimer stopping;
    stopping.start();
    collector_->terminate();
    ASSERT_TRUE(collector_->waitForFinished(5000));
    const qint64 tookMs = stopping.elapsed();
    EXPECT_EQ(collector_->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(collector_->exitCode(), 0) << collector_->readAllStandardError().toStdString();
    EXPECT_LT(tookMs, 1000);

    // A newcomer to the broker finds every station offline (retained), told by the collector itself.
    MqttProbe late;
    ASSERT_TRUE(late.Start(broker_.Port(), 5000));
    for (const QString& s : kStations) {
        EXPECT_TRUE(WaitUntil([&] { return late.Last(Topic(s, "online")) == "offline"; }, 3000))
            << s.toStdString();
    }
    // Each station has its own database, with the passes up to the stop in it.
    for (const char* file : {"A-3", "A-7", "B-1", "B-2"}) {
        const QString path = dir_.path() + "/rec/" + QLatin1String(file) + ".sqlite";
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check-" + QString(file));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("SELECT COUNT(*), MAX(t_ms) FROM sample"));
            ASSERT_TRUE(q.next());
            EXPECT_GT(q.value(0).toLongLong(), 0) << file;
            // in the unit the simulator reports, Celsius
            ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM sample WHERE unit = 1"));
            ASSERT_TRUE(q.next());
            EXPECT_GT(q.value(0).toLongLong(), 0) << file;
            db.close();
        }
        QSqlDatabase::removeDatabase("check-" + QString(file));
    }
}

// Waits until what process has written to stderr so far, gathered in said, contains text.
bool SaysWithin(QProcess& process, QString& said, const char* text, int timeoutMs) {
    return WaitUntil(
        [&] {
            said += QString::fromLocal8Bit(process.readAllStandardError());
            return said.contains(QLatin1String(text));
        },
        timeoutMs);
}

// A second collector started on the same plant (by hand, while the service runs) would take over each
// station's MQTT client name: the broker would throw the two off by turns every second, and the stations
// be called offline while they answer. It is refused at once, saying which process holds the name; once
// that process is gone (killed: its lock is left behind), a collector starts again.
TEST_F(CollectorE2E, ASecondCollectorOnTheSamePlantIsRefusedAndTheFirstGoesOn) {
    StartCollector(false);
    WaitAllLive();
    const int before = int(probe_.Messages().size());
    QProcess second;
    second.start(BuildDir() + "/src/krvset", {"collect", "--config", dir_.path() + "/plant.ini"});
    ASSERT_TRUE(second.waitForStarted(5000));
    const bool ended = second.waitForFinished(10000);
    if (!ended) Terminate(second);
    ASSERT_TRUE(ended) << "the second collector ran on";
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(
        said.contains(QStringLiteral("is in use at 127.0.0.1:%1 by another krvset collect (process %2)")
                          .arg(broker_.Port())
                          .arg(collector_->processId())))
        << said;
    // The first went on: live values still come, and no station was called offline meanwhile.
    const int live = probe_.Count(Topic("A/3", "live"));
    EXPECT_TRUE(WaitUntil([&] { return probe_.Count(Topic("A/3", "live")) >= live + 3; }, 5000));
    const std::vector<Received> messages = probe_.Messages();
    for (size_t i = size_t(before); i < messages.size(); ++i)
        EXPECT_NE(messages[i].payload, "offline") << messages[i].topic;

    collector_->kill();
    ASSERT_TRUE(collector_->waitForFinished(5000));
    for (const QString& s : kStations)
        ASSERT_TRUE(WaitUntil([&] { return probe_.Last(Topic(s, "online")) == "offline"; }, 5000))
            << "the broker tells the killed collector's stations offline";
    StartCollector(false);
    WaitAllLive();
}

// A set request published with retain is kept by the broker, which hands it out again, flagged as
// retained, at every reconnect: the first delivery is a live request and carried out, the later ones
// are old and only logged, so they never write over what was set since.
TEST_F(CollectorE2E, ARetainedSetRequestIsCarriedOutOnceNotAgainAtAReconnect) {
    StartCollector(true);
    WaitAllLive();
    const auto answers = [&](const char* id) {
        int n = 0;
        for (const QJsonObject& o : probe_.Json(Topic("B/2", "result")))
            n += o.value("id").toString() == QLatin1String(id);
        return n;
    };
    probe_.Publish(Topic("B/2", "set"), R"({"channel": 1, "sv": "123.4", "id": "old"})", true);
    ASSERT_TRUE(WaitUntil([&] { return answers("old") == 1; }, 8000));
    probe_.Publish(Topic("B/2", "set"), R"({"channel": 1, "sv": "50.0", "id": "new"})");
    ASSERT_TRUE(WaitUntil([&] { return answers("new") == 1; }, 8000));

    // A blip: another client takes the station's client id for a moment, the collector connects again.
    QProcess blip;
    blip.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(broker_.Port()), "-i",
                                 "krvset-collect-B-2", "-t", "x", "-m", "x"});
    ASSERT_TRUE(blip.waitForFinished(5000));
    QString said;
    ASSERT_TRUE(SaysWithin(*collector_, said, "connected again", 10000)) << said;
    EXPECT_TRUE(
        SaysWithin(*collector_, said, "kept by the broker (published with retain) is not carried out", 5000))
        << said;
    // A few passes after the reconnect: the controller still holds the newer value.
    const int n = probe_.Count(Topic("B/2", "live"));
    ASSERT_TRUE(WaitUntil([&] { return probe_.Count(Topic("B/2", "live")) >= n + 5; }, 5000));
    EXPECT_EQ(answers("old"), 1) << said;
    EXPECT_EQ(LastSv("B/2"), 50.0) << said;
}

// A broker that takes only a known user: the collector logs in with the password from a file of its
// owner's, and a wrong password is told as the broker's refusal, never with the password itself.
TEST(CollectorLogin, AUserWithThePasswordFromAFileIsTakenAWrongOneIsToldWithoutIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    Broker broker;
    ASSERT_TRUE(broker.Start(d, "plant", "s3cret-Word"));
    MqttProbe probe;
    ASSERT_TRUE(probe.Start(broker.Port(), 5000, "plant", "s3cret-Word"));
    Station s5;
    ASSERT_TRUE(s5.Start(d + "/s5", {"--pace", "--address", "5"}));

    const auto run = [&](const QString& password, QProcess& collector) {
        QFile secret(d + "/mqtt.pass");
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly | QIODevice::Truncate));
        secret.write(password.toUtf8() + "\n");
        secret.close();
        ASSERT_TRUE(secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile plant(d + "/plant.ini");
        ASSERT_TRUE(plant.open(QIODevice::WriteOnly | QIODevice::Truncate));
        plant.write(
            QStringLiteral("[mqtt]\nHost=127.0.0.1\nPort=%1\nUser=plant\nPasswordFile=%2/mqtt.pass\n\n"
                           "[line L]\nPort=%2/s5\nSettings=453\nTimeout=150\nStations=5\n")
                .arg(broker.Port())
                .arg(d)
                .toUtf8());
        plant.close();
        collector.start(BuildDir() + "/src/krvset", {"collect", "--config", d + "/plant.ini"});
        ASSERT_TRUE(collector.waitForStarted(5000));
    };

    QProcess good;
    run("s3cret-Word", good);
    EXPECT_TRUE(WaitUntil([&] { return probe.Last("krv/L/5/online") == "online"; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return probe.Count("krv/L/5/live") > 0; }, 10000));
    Terminate(good);
    const QString goodSaid = QString::fromLocal8Bit(good.readAllStandardError());
    EXPECT_FALSE(goodSaid.contains("s3cret")) << goodSaid;

    QProcess wrong;
    run("not-the-Word", wrong);
    QString said;
    EXPECT_TRUE(SaysWithin(wrong, said, "refused", 10000)) << said;
    Terminate(wrong);
    said += QString::fromLocal8Bit(wrong.readAllStandardError());
    EXPECT_FALSE(said.contains("not-the-Word")) << said;
}

// A line name holding "%1" names its topics and its stations' databases as it is written.
TEST(CollectorNames, ALineNameWithAPercentDigitIsKeptInTopicsAndDatabaseNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    Broker broker;
    ASSERT_TRUE(broker.Start(d));
    MqttProbe probe;
    ASSERT_TRUE(probe.Start(broker.Port(), 5000));
    Station s5;
    ASSERT_TRUE(s5.Start(d + "/s5", {"--pace", "--address", "5"}));
    QFile plant(d + "/plant.ini");
    ASSERT_TRUE(plant.open(QIODevice::WriteOnly));
    // Put together without arg(), which would fill in the name's own "%1".
    plant.write(("[mqtt]\nHost=127.0.0.1\nPort=" + QString::number(broker.Port()) +
                 "\n[record]\nFolder=" + d + "/rec\nInterval=0\n[line h%1]\nPort=" + d + "/s5\nStations=5\n")
                    .toUtf8());
    plant.close();
    QProcess collector;
    collector.start(BuildDir() + "/src/krvset", {"collect", "--config", d + "/plant.ini"});
    ASSERT_TRUE(collector.waitForStarted(5000));
    EXPECT_TRUE(WaitUntil([&] { return probe.Count("krv/h%1/5/live") > 0; }, 10000));
    Terminate(collector);
    EXPECT_EQ(QDir(d + "/rec").entryList(QDir::Files), QStringList{"h%1-5.sqlite"});
    QStringList topics;
    for (const Received& m : probe.Messages())
        if (!topics.contains(m.topic)) topics << m.topic;
    topics.sort();
    EXPECT_EQ(topics, (QStringList{"krv/h%1/5/live", "krv/h%1/5/online"}));
}

// A broker that speaks TLS: with the authority that signed the broker's certificate the collector
// publishes; with another one it does not, and says why.
TEST(CollectorTls, TheBrokerIsTakenOnlyWithTheAuthorityThatSignedItsCertificate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    ASSERT_TRUE(MakeCertificates(d, "plant"));
    ASSERT_TRUE(MakeCertificates(d, "stranger"));
    Broker broker;
    ASSERT_TRUE(broker.StartWithTls(d, "plant"));
    MqttProbe probe;  // on the plain listener: it sees what the collector publishes over TLS
    ASSERT_TRUE(probe.Start(broker.Port(), 5000));
    Station s5;
    ASSERT_TRUE(s5.Start(d + "/s5", {"--pace", "--address", "5"}));

    const auto run = [&](const QString& authority, QProcess& collector) {
        QFile plant(d + "/plant.ini");
        ASSERT_TRUE(plant.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The broker listens on 127.0.0.1 only. Where "localhost" names ::1 too (as Debian's own hosts
        // file has it), the resolver gives ::1 first, and the library's connection in the background
        // tries only the first address. The certificate names both.
        plant.write(QStringLiteral("[mqtt]\nHost=127.0.0.1\nPort=%1\nCaFile=%2/%3-ca.pem\n\n"
                                   "[line L]\nPort=%2/s5\nSettings=453\nTimeout=150\nStations=5\n")
                        .arg(broker.TlsPort())
                        .arg(d, authority)
                        .toUtf8());
        plant.close();
        collector.start(BuildDir() + "/src/krvset", {"collect", "--config", d + "/plant.ini"});
        ASSERT_TRUE(collector.waitForStarted(5000));
    };

    QProcess stranger;
    run("stranger", stranger);
    QString said;
    EXPECT_TRUE(SaysWithin(stranger, said, "certificate", 10000)) << said;
    EXPECT_EQ(probe.Count("krv/L/5/live"), 0) << said;
    Terminate(stranger);

    QProcess trusted;
    run("plant", trusted);
    EXPECT_TRUE(WaitUntil([&] { return probe.Last("krv/L/5/online") == "online"; }, 10000))
        << QString::fromLocal8Bit(trusted.readAllStandardError());
    EXPECT_TRUE(WaitUntil([&] { return probe.Count("krv/L/5/live") > 0; }, 10000));
    Terminate(trusted);
}

TEST(Scan, FindsExactlyTheAddressesOnTheLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    Station s3, s12;
    ASSERT_TRUE(s3.Start(d + "/s3", {"--address", "3"}));
    ASSERT_TRUE(s12.Start(d + "/s12", {"--address", "12"}));
    PtyBus bus;
    ASSERT_TRUE(bus.Start(d + "/bus", 38400, {d + "/s3", d + "/s12"}));
    QProcess scan;
    scan.start(BuildDir() + "/src/krvset",
               {"scan", "--port", "COM2=" + d + "/bus", "--first", "1", "--last", "16", "--timeout", "150"});
    ASSERT_TRUE(scan.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(scan.readAllStandardOutput());
    EXPECT_EQ(scan.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("    3  firmware 1.90")) << out.toStdString();
    EXPECT_TRUE(out.contains("   12  firmware 1.90")) << out.toStdString();
    EXPECT_TRUE(out.contains("2 station(s) answer: 3, 12")) << out.toStdString();

    // Nobody there: said so, and the exit status tells a script.
    QProcess none;
    none.start(BuildDir() + "/src/krvset",
               {"scan", "--port", "COM2=" + d + "/bus", "--first", "4", "--last", "6", "--timeout", "50"});
    ASSERT_TRUE(none.waitForFinished(20000));
    EXPECT_EQ(none.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(none.readAllStandardOutput()).contains("No station answers."));

    // A station whose every reply is broken, or carries another address: something is there, and the
    // scan says what came, though it finds no station.
    const struct {
        const char* fault;
        const char* said;
    } broken[] = {
        {"--corrupt", "   20  a reply came, but no answer (checksum: bad LRC)\n"},
        {"--wrong-address", "   20  a reply came, but no answer (wrong address: from station 21)\n"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.fault);
        Station s20;
        ASSERT_TRUE(s20.Start(d + "/s20", {"--address", "20", b.fault, "1"}));
        PtyBus line;
        ASSERT_TRUE(line.Start(d + "/line", 38400, {d + "/s20"}));
        QProcess wrong;
        wrong.start(BuildDir() + "/src/krvset", {"scan", "--port", "COM2=" + d + "/line", "--first", "20",
                                                 "--last", "20", "--timeout", "150"});
        ASSERT_TRUE(wrong.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(wrong.readAllStandardOutput());
        EXPECT_EQ(wrong.exitCode(), 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(b.said))) << out.toStdString();
        EXPECT_TRUE(out.contains("No station answers.")) << out.toStdString();
    }
}

// A line that cannot be used is told once, in one line that names it once: a device that will not
// open, and a server that refuses the connection (never open, so not "lost").
TEST(Scan, TellsWhyTheLineCannotBeUsed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTcpServer closed;  // a port on this machine that nobody listens on once it is closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("tcp://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const struct {
        QString port;
        QString said;
    } cases[] = {
        {"/dev/null", "krvset scan: /dev/null cannot be opened: Inappropriate ioctl for device\n"},
        {dir.path(), "krvset scan: " + dir.path() + " cannot be opened: Is a directory\n"},
        {refused, "krvset scan: could not connect: " + refused + ": Connection refused\n"},
    };
    for (const auto& c : cases) {
        QProcess scan;
        scan.start(BuildDir() + "/src/krvset", {"scan", "--port", "COM1=" + c.port, "--last", "2"});
        ASSERT_TRUE(scan.waitForFinished(20000));
        EXPECT_EQ(scan.exitCode(), 1) << c.port.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(scan.readAllStandardError()), c.said);
    }
}

// The link's reasons (a port that cannot be opened) reach scripts and the journal in English, or in
// Chinese when it is asked for, never Chinese inside an English line.
TEST(HeadlessCommands, TellTheLinksReasonsInEnglishUnlessChineseIsAsked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.path() + "/nonexistent";
    QFile plant(dir.path() + "/plant.ini");
    ASSERT_TRUE(plant.open(QIODevice::WriteOnly));
    plant.write(("[line a]\nPort=" + missing + "\nStations=1\n").toUtf8());
    plant.close();
    const struct {
        QStringList language;
        const char* reason;
    } languages[] = {
        {{}, "does not exist: the device is not plugged in or the path is wrong"},
        {{"--language", "en"}, "does not exist: the device is not plugged in or the path is wrong"},
        {{"--language", "zh"}, "不存在: 设备没有接上或路径有误"}};
    for (const auto& l : languages) {
        QProcess scan;
        scan.start(BuildDir() + "/src/krvset", l.language + QStringList{"scan", "--port", "COM1=" + missing});
        ASSERT_TRUE(scan.waitForFinished(10000));
        const QString scanSaid = QString::fromLocal8Bit(scan.readAllStandardError());
        EXPECT_EQ(scan.exitCode(), 1);
        EXPECT_EQ(scanSaid, "krvset scan: " + missing + " " + l.reason + "\n");

        QProcess collect;
        collect.start(BuildDir() + "/src/krvset",
                      l.language + QStringList{"collect", "--config", dir.path() + "/plant.ini"});
        ASSERT_TRUE(collect.waitForStarted(5000));
        QString said;
        EXPECT_TRUE(SaysWithin(collect, said, "cannot be opened", 5000)) << said;
        Terminate(collect);
        EXPECT_TRUE(said.contains("krvset collect: line a: port " + missing +
                                  " cannot be opened: " + missing + " " + l.reason))
            << said;
    }
}

// An option without its value is told as such, not as an unknown argument.
TEST(HeadlessCommands, AnOptionWithoutItsValueIsToldAsSuch) {
    const struct {
        QStringList arguments;
        const char* message;
    } unfinished[] = {
        {{"collect", "--config"}, "krvset collect: --config needs a file: --config PLANT.INI"},
        {{"scan", "--port"}, "krvset scan: --port needs COMn=PATH"},
        {{"scan", "--port", "COM1=/dev/null", "--settings"},
         "krvset scan: --settings needs the settings word"},
        {{"scan", "--port", "COM1=/dev/null", "--timeout"}, "krvset scan: --timeout needs milliseconds"},
        {{"scan", "--port", "COM1=/dev/null", "--last"}, "krvset scan: --last needs an address"}};
    for (const auto& u : unfinished) {
        QProcess p;
        p.start(BuildDir() + "/src/krvset", u.arguments);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << u.message;
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()).section('\n', 0, 0), QString(u.message));
    }
}

// A settings word for scan whose baud-rate or parity bits name none of the controller's choices is
// refused, not scanned at 115200 baud or with odd parity.
TEST(HeadlessCommands, ScanRefusesASettingsWordWithNoBaudRateOrParityOfTheController) {
    const struct {
        const char* word;
        const char* message;
    } words[] = {
        {"501",
         "krvset scan: --settings 501 is no setting of the controller: its baud-rate bits (6..4) hold 7: "
         "0 to 6 (2400 to 115200 baud)"},
        {"0x1CD",
         "krvset scan: --settings 0x1CD is no setting of the controller: its parity bits (3..2) hold "
         "3: 0 to 2 (none, even, odd)"},
        {"70000", "krvset scan: --settings wants the settings word 0 to 65535, not: 70000"}};
    for (const auto& w : words) {
        QProcess p;
        p.start(BuildDir() + "/src/krvset", {"scan", "--port", "COM1=/dev/null", "--settings", w.word});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << w.word;
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()).section('\n', 0, 0), QString(w.message));
    }
}

// Two lines given to scan, for one COM number or two, are refused; the last alone was scanned.
TEST(HeadlessCommands, ScanTakesOneLine) {
    for (const QStringList& ports :
         {QStringList{"COM1=/dev/null", "COM1=/dev/zero"}, QStringList{"COM1=/dev/null", "COM2=/dev/zero"}}) {
        QProcess p;
        p.start(BuildDir() + "/src/krvset", {"scan", "--port", ports[0], "--port", ports[1]});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << ports.join(' ').toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()).section('\n', 0, 0),
                  QStringLiteral("krvset scan: one line at a time: give one --port"));
    }
}

}  // namespace
}  // namespace krv::test
