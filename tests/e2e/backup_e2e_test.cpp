// Backup, restore and compare of whole controllers: the simulator as its own process on a pseudo-
// terminal, the link and the schedule without a window (the headless path of the commands), and the
// built krvset program itself run with no display.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>
#include <set>

#include "app_fixture.h"
#include "backup/backup_session.h"
#include "backup/backup_texts.h"
#include "backup/headless_link.h"
#include "link/port_reason.h"
#include "support/record_prompts.h"

namespace krv::test {
namespace {

using namespace backup;

// Station 7, 19200 baud, 8 data bits, no parity, one stop bit, RTU.
constexpr int kOtherUnitWord = (7 << 8) | (3 << 4) | 0x02 | 0x01;

// One simulated controller and the headless link to it.
struct Unit {
    SimProcess sim;
    QString path;
    RecordPrompts prompts;
    std::unique_ptr<HeadlessLink> link;

    bool Start(const QStringList& simOptions, int settingsWord) {
        if (!sim.Start(simOptions + QStringList{QStringLiteral("--settings"), QString::number(settingsWord)},
                       &path))
            return false;
        PortAssignment ports;
        ports.paths[1] = path;
        ports.present[1] = true;
        link = std::make_unique<HeadlessLink>(ports, prompts);
        if (!link->Connect(1, settingsWord)) return false;
        // Connected once the firmware version, the first request, has been answered.
        return WaitFor([this] { return link->State().model.firmwareVersion.at.Known(); }, 10000);
    }

    // Runs one job to its end.
    Outcome Run(const std::function<void(BackupSession&)>& start) {
        std::optional<Outcome> outcome;
        BackupSession& s = link->Session();
        s.onFinished = [&](const Outcome& o) { outcome = o; };
        start(s);
        EXPECT_TRUE(WaitFor([&] { return outcome.has_value(); }, 120000));
        s.onFinished = nullptr;
        return outcome.value_or(Outcome{});
    }
    ControllerImage Backup() {
        const Outcome o = Run([](BackupSession& s) { s.StartBackup(false); });
        EXPECT_TRUE(o.ok) << o.summary.toStdString();
        return o.image;
    }
};

void Set(ControllerImage& img, const char* name, int channel, int alarm, uint16_t word) {
    bool found = false;
    for (FileValue& v : img.values) {
        if (QLatin1String(v.spec->name) == QLatin1String(name) && v.channel == channel && v.alarm == alarm) {
            v.word = word;
            found = true;
        }
    }
    ASSERT_TRUE(found) << name;
}

// Settings far from the factory's, some that only go in in the right order: the input type moves the
// range, the range bounds the set value, the output limits bound each other.
ControllerImage Configured(ControllerImage img) {
    for (int c = 1; c <= img.channels; ++c)
        Set(img, "proportional_band", c, 0, static_cast<uint16_t>(100 + 10 * c));
    Set(img, "input_type", 2, 0, 1);  // J
    Set(img, "range_high", 2, 0, 8000);
    Set(img, "range_low", 2, 0, 0);
    Set(img, "set_value", 2, 0, 3000);  // 300.0: beyond neither range
    Set(img, "set_value", 3, 0, static_cast<uint16_t>(-50));
    Set(img, "output_limit_low", 1, 0, 950);  // above the factory's upper limit until that moves
    Set(img, "output_limit_high", 1, 0, 990);
    Set(img, "alarm_mode", 3, 1, 5);
    Set(img, "alarm_high", 3, 1, 500);
    Set(img, "alarm_delay", 6, 1, 30);
    Set(img, "start_pattern", 1, 0, 2);
    Set(img, "channel_switches", 0, 0, 0x20);
    img.patterns[0] = 3;                                      // pattern 0 ends after step 3
    img.patterns[24] = 1500;                                  // pattern 0 step 0: 150.0
    img.patterns[25] = 45;                                    // in 45 minutes
    img.patterns[151] = 90;                                   // pattern 7 step 7: 90 minutes
    img.patterns[24 + 16 * 2] = static_cast<uint16_t>(-100);  // pattern 2 step 0: -10.0
    return img;
}

// The registers a restore's report names, each line's own.
std::set<int> NamedRegisters(const QStringList& lines) {
    static const QRegularExpression reg(QStringLiteral("0x([0-9A-F]{4})"));
    std::set<int> regs;
    for (const QString& line : lines)
        if (const auto m = reg.match(line); m.hasMatch()) regs.insert(m.captured(1).toInt(nullptr, 16));
    return regs;
}

std::set<int> StillDifferent(const ControllerImage& file, const ControllerImage& now) {
    std::set<int> regs;
    for (const Difference& d : Compare(file, now, ChannelMap::Identity(file.channels, now.channels)))
        regs.insert(d.writeReg);
    return regs;
}

TEST(BackupE2E, CloneToAnotherAddressAndLayoutThroughALossyLineVerifiesEverything) {
    Unit a;
    ASSERT_TRUE(a.Start({QStringLiteral("--channels"), QStringLiteral("6")}, 453));
    // First A is set up from a file, which is itself a restore on the same layout.
    const ControllerImage factory = a.Backup();
    const ControllerImage wanted = Configured(factory);
    Outcome o = a.Run([&](BackupSession& s) { s.StartRestore(wanted, {}); });
    ASSERT_TRUE(o.ok) << o.summary.toStdString() << "\n" << o.details.join(QLatin1Char('\n')).toStdString();
    // Each value counted once, however many rounds it took.
    EXPECT_EQ(o.written, static_cast<int>(StillDifferent(wanted, factory).size()));
    EXPECT_TRUE(o.mismatches.isEmpty());
    const ControllerImage fileA = a.Backup();
    EXPECT_TRUE(Compare(wanted, fileA, ChannelMap::Identity(6, 6)).empty());
    EXPECT_EQ(fileA.channels, 6);
    EXPECT_EQ(fileA.values.size(), 2u + 27u * 6 + 4u * 6);  // no second alarms with group B

    // B: eight channels, station 7, RTU at 19200 baud, replies lost and broken now and then.
    Unit b;
    ASSERT_TRUE(b.Start(
        {QStringLiteral("--channels"), QStringLiteral("8"), QStringLiteral("--drop"), QStringLiteral("0.03"),
         QStringLiteral("--corrupt"), QStringLiteral("0.03"), QStringLiteral("--seed"), QStringLiteral("11")},
        kOtherUnitWord));
    QStringList shown;
    b.link->Session().confirmMismatches = [&](const QStringList& m) {
        // Before anything is written: nothing acknowledged yet.
        EXPECT_EQ(b.link->State().model.Register(0x4729)->value, 300);  // B's band is still the factory's
        shown = m;
        return true;
    };
    o = b.Run([&](BackupSession& s) { s.StartRestore(fileA, {}); });
    ASSERT_TRUE(o.ok) << o.summary.toStdString() << "\n" << o.details.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(shown.size(), 1);  // only the layout: 6 channels in the file, 8 here
    EXPECT_TRUE(shown[0].contains(QLatin1String("6")) && shown[0].contains(QLatin1String("8")));
    EXPECT_TRUE(o.details.isEmpty());
    EXPECT_GT(o.written, 20);

    const ControllerImage fileB = b.Backup();
    EXPECT_EQ(fileB.address, 7);
    EXPECT_EQ(fileB.channels, 8);
    EXPECT_TRUE(Compare(fileA, fileB, ChannelMap::Identity(6, 8)).empty());
    // Every setting of the file is on B, but B's channels 7 and 8 have nothing in the file to be compared
    // with: not the same, and said so.
    o = b.Run([&](BackupSession& s) { s.StartCompare(fileA, {}); });
    EXPECT_FALSE(o.ok) << o.summary.toStdString();
    EXPECT_TRUE(o.differences.empty()) << o.details.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(o.mismatches.size(), 2) << o.mismatches.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(o.mismatches[0].contains(QLatin1String("6")) && o.mismatches[0].contains(QLatin1String("8")));
    EXPECT_TRUE(o.mismatches[1].contains(QLatin1String("7, 8"))) << o.mismatches[1].toStdString();
    EXPECT_EQ(o.details, o.mismatches);
    // The operator's own map of the six channels leaves 7 and 8 out by choice: told, and the same.
    ChannelMap six;
    ASSERT_TRUE(ParseChannelMap({QStringLiteral("1=1"), QStringLiteral("2=2"), QStringLiteral("3=3"),
                                 QStringLiteral("4=4"), QStringLiteral("5=5"), QStringLiteral("6=6")},
                                &six, nullptr));
    o = b.Run([&](BackupSession& s) { s.StartCompare(fileA, six); });
    EXPECT_TRUE(o.ok) << o.summary.toStdString() << o.details.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(o.mismatches.size(), 2) << o.mismatches.join(QLatin1Char('\n')).toStdString();
    // Channels 7 and 8, which the file does not have, kept the factory's band.
    EXPECT_EQ(fileB.Find(FindParameter(QStringLiteral("proportional_band")), 7, 0)->word, 300);
}

TEST(BackupE2E, RefusedRegistersAreNamedExactlyAndNothingElseIsClaimed) {
    Unit a;
    ASSERT_TRUE(a.Start({QStringLiteral("--channels"), QStringLiteral("8")}, 453));
    ControllerImage wanted = Configured(a.Backup());
    // B refuses the band of channel 2 and the first set value of pattern 0.
    Unit b;
    ASSERT_TRUE(b.Start({QStringLiteral("--refuse-write"), QStringLiteral("0x1029"),
                         QStringLiteral("--refuse-write"), QStringLiteral("0x4680")},
                        kOtherUnitWord));
    Outcome o = b.Run([&](BackupSession& s) { s.StartRestore(wanted, {}); });
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(o.details.size(), 2) << o.details.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(o.details[0].contains(QLatin1String("0x1029")) &&
                o.details[0].contains(QLatin1String("proportional_band")))
        << o.details[0].toStdString();
    EXPECT_TRUE(o.details[1].contains(QLatin1String("0x4680"))) << o.details[1].toStdString();
    std::set<int> regs;
    for (const Difference& d : o.differences)
        regs.insert(d.writeReg);
    EXPECT_EQ(regs, (std::set<int>{0x1029, 0x4680}));
    EXPECT_TRUE(o.summary.contains(QLatin1String("2"))) << o.summary.toStdString();
    // What the report does not name went in: a compare finds exactly the two refused values.
    o = b.Run([&](BackupSession& s) { s.StartCompare(wanted, {}); });
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.differences.size(), 2u);
}

TEST(BackupE2E, ChannelMapCalibrationForReferenceOnlyAndALockedController) {
    Unit a;
    ASSERT_TRUE(a.Start({QStringLiteral("--channels"), QStringLiteral("4")}, 453));
    ControllerImage wanted = a.Backup();
    Set(wanted, "proportional_band", 1, 0, 555);
    Set(wanted, "alarm_mode", 1, 2, 4);  // alarm 2 of channel 1, slot 5
    ChannelMap map;
    ASSERT_TRUE(ParseChannelMap({QStringLiteral("1=1-4")}, &map, nullptr));
    a.link->Session().confirmMismatches = [](const QStringList&) { return true; };
    Outcome o = a.Run([&](BackupSession& s) { s.StartRestore(wanted, map); });
    ASSERT_TRUE(o.ok) << o.details.join(QLatin1Char('\n')).toStdString();
    const ControllerImage after = a.Backup();
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(after.Find(FindParameter(QStringLiteral("proportional_band")), c, 0)->word, 555);
        EXPECT_EQ(after.Find(FindParameter(QStringLiteral("alarm_mode")), c, 2)->word, 4);
    }

    // The calibration values come only when asked for, and a restore never writes them.
    o = a.Run([](BackupSession& s) { s.StartBackup(true); });
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.image.calibration.size(), 13u);
    for (const CalibrationValue& c : o.image.calibration)
        EXPECT_TRUE(c.reg >= 0x4808 && c.reg <= 0x4824) << c.reg;
    EXPECT_TRUE(after.calibration.empty());
    ControllerImage withCalibration = o.image;
    for (CalibrationValue& c : withCalibration.calibration)
        c.word = static_cast<uint16_t>(c.word + 1);
    o = a.Run([&](BackupSession& s) { s.StartRestore(withCalibration, {}); });
    EXPECT_TRUE(o.ok) << o.summary.toStdString();
    EXPECT_EQ(o.written, 0);

    Unit locked;
    ASSERT_TRUE(locked.Start({QStringLiteral("--access-level"), QStringLiteral("3")}, 453));
    o = locked.Run([](BackupSession& s) { s.StartBackup(false); });
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.summary.contains(QLatin1String("3"))) << o.summary.toStdString();
}

// The window's job may start before the first live pass has told the access level. Above level 0 the
// unit is never read, and a block the controller refuses never comes: neither holds the job for ever.
TEST(BackupE2E, AJobEndsWhenABlockCannotComeWhileTheControllerAnswers) {
    Unit level1;
    ASSERT_TRUE(level1.Start({QStringLiteral("--access-level"), QStringLiteral("1")}, 453));
    ASSERT_FALSE(level1.link->State().model.accessLevel.at.Known());
    Outcome o = level1.Run([](BackupSession& s) { s.StartBackup(false); });
    ASSERT_TRUE(o.ok) << o.summary.toStdString();
    EXPECT_FALSE(o.image.Find(FindParameter(QStringLiteral("temperature_unit")), 0, 0));
    EXPECT_TRUE(o.image.Find(FindParameter(QStringLiteral("alarm_delay")), 8, 1));
    // A compare of that file finds it the same, and a restore of it ends.
    o = level1.Run([&](BackupSession& s) { s.StartCompare(o.image, {}); });
    EXPECT_TRUE(o.ok) << o.summary.toStdString() << o.details.join(QLatin1Char('\n')).toStdString();

    // A model without alarm delays refuses the read of that block.
    Unit refusing;
    ASSERT_TRUE(refusing.Start({QStringLiteral("--exception-reg"), QStringLiteral("0x4890"),
                                QStringLiteral("--exception-code"), QStringLiteral("2")},
                               453));
    refusing.link->Session().stallMs = 1000;
    QElapsedTimer took;
    took.start();
    o = refusing.Run([](BackupSession& s) { s.StartBackup(false); });
    EXPECT_FALSE(o.ok);
    EXPECT_GE(took.elapsed(), 1000);  // given at least the wait, as a controller falling silent is
    EXPECT_TRUE(o.summary.contains(QLatin1String("alarm_delay"))) << o.summary.toStdString();
    ASSERT_EQ(o.details.size(), 1) << o.details.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(o.details[0].contains(QLatin1String("alarm_delay")) &&
                o.details[0].contains(QLatin1String("0x4890")))
        << o.details[0].toStdString();
    EXPECT_FALSE(refusing.link->Session().Busy());
}

// A file backed up at access level 1 holds no temperature unit. Put into a controller that runs in the
// other unit, every set value, range and limit would mean another temperature: the restore asks first,
// and a compare does not call the two the same.
TEST(BackupE2E, AFileWithoutTheUnitIsToldBeforeItGoesIntoAControllerInFahrenheit) {
    Unit level1;
    ASSERT_TRUE(level1.Start({QStringLiteral("--access-level"), QStringLiteral("1")}, 453));
    ControllerImage file = level1.Backup();
    const ParameterSpec* unit = FindParameter(QStringLiteral("temperature_unit"));
    ASSERT_FALSE(file.Find(unit, 0, 0));

    Unit fahrenheit;
    ASSERT_TRUE(fahrenheit.Start({}, 453));
    ControllerImage toFahrenheit = fahrenheit.Backup();
    Set(toFahrenheit, "temperature_unit", 0, 0, 0);
    Outcome o = fahrenheit.Run([&](BackupSession& s) { s.StartRestore(toFahrenheit, {}); });
    ASSERT_TRUE(o.ok) << o.summary.toStdString();
    const uint16_t setValue =
        fahrenheit.Backup().Find(FindParameter(QStringLiteral("set_value")), 1, 0)->word;

    QStringList asked;
    fahrenheit.link->Session().confirmMismatches = [&](const QStringList& m) {
        asked = m;
        return false;
    };
    Set(file, "set_value", 1, 0, static_cast<uint16_t>(setValue + 10));
    o = fahrenheit.Run([&](BackupSession& s) { s.StartRestore(file, {}); });
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.written, 0);
    ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(asked[0].contains(QString::fromUtf8("华氏"))) << asked[0].toStdString();

    o = fahrenheit.Run([&](BackupSession& s) { s.StartCompare(file, {}); });
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.differences.size(), 1u);  // the set value; the unit is told, not compared
    EXPECT_EQ(o.mismatches, asked);
    // Nothing went in.
    EXPECT_EQ(fahrenheit.Backup().Find(FindParameter(QStringLiteral("set_value")), 1, 0)->word, setValue);
}

// A controller above access level 0 takes the temperature unit but never lets it be read back: it is
// written in every round, and still counted as one value written, one not verified.
TEST(BackupE2E, ARestoreCountsTheValuesItWroteNotItsWrites) {
    Unit a;
    ASSERT_TRUE(a.Start({}, 453));
    ControllerImage file = a.Backup();
    const FileValue* unit = file.Find(FindParameter(QStringLiteral("temperature_unit")), 0, 0);
    ASSERT_TRUE(unit);
    Set(file, "temperature_unit", 0, 0, static_cast<uint16_t>(unit->word == 0 ? 1 : 0));
    Unit level1;
    ASSERT_TRUE(
        level1.Start({QStringLiteral("--access-level"), QStringLiteral("1"), QStringLiteral("--log")}, 453));
    const Outcome o = level1.Run([&](BackupSession& s) { s.StartRestore(file, {}); });
    EXPECT_FALSE(o.ok);
    int unitWrites = 0;
    for (const QString& line : level1.sim.LogLines())
        if (line.contains(QLatin1String(" rx ASCII 01 06 10 F0 "))) ++unitWrites;
    EXPECT_EQ(unitWrites, BackupSession::kRounds);
    EXPECT_EQ(o.written, 1);
    EXPECT_EQ(o.summary, Text("RestoreIncomplete").arg(1).arg(0).arg(1).arg(0)) << o.summary;
}

// The window's 取消 while a write is on the line: the controller takes that write, and the report must
// not call it not written. Every value it names as not written still differs afterwards, and only those;
// a write whose answer does not come is named as perhaps written.
TEST(BackupE2E, ACancelledRestoreCallsNotWrittenExactlyWhatTheControllerDoesNotHold) {
    const struct {
        const char* name;
        bool answers;  // the controller answers the write on the line
        int written;
    } cases[] = {{"answered", true, 4}, {"silent", false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit u;
        ASSERT_TRUE(u.Start({QStringLiteral("--pace")}, 453));
        ControllerImage file = u.Backup();
        for (FileValue& v : file.values)
            if (QLatin1String(v.spec->name) == QLatin1String("integral_time"))
                v.word = static_cast<uint16_t>(v.word + 1);

        BackupSession& s = u.link->Session();
        bool cancelAsked = false;
        const auto pid = static_cast<pid_t>(u.sim.Pid());
        QElapsedTimer sinceCancel;
        s.onProgress = [&](const Progress& p) {
            // The fourth write has just been queued and goes out next; the click comes through the event
            // loop, by when the write is on the line.
            if (p.what != Text("Writing") || p.done < 3 || cancelAsked) return;
            cancelAsked = true;
            if (!c.answers) ::kill(pid, SIGSTOP);
            QTimer::singleShot(0, [&] {
                sinceCancel.start();
                s.Cancel();
            });
        };
        const Outcome cancelled = u.Run([&](BackupSession& b) { b.StartRestore(file, {}); });
        const qint64 waited = sinceCancel.elapsed();
        s.onProgress = nullptr;
        if (!c.answers) ::kill(pid, SIGCONT);
        ASSERT_TRUE(cancelAsked);
        ASSERT_FALSE(cancelled.ok);
        EXPECT_EQ(cancelled.summary, Text("RestoreBroken").arg(Text("Cancelled")).arg(c.written));
        EXPECT_EQ(cancelled.written, c.written);
        const QString perhaps = Text("UnansweredLine").section(QLatin1Char('%'), 0, 0);
        QStringList notWritten, perhapsWritten;
        for (const QString& line : cancelled.details)
            (line.startsWith(perhaps) ? perhapsWritten : notWritten) << line;
        EXPECT_EQ(notWritten.size(), 4) << cancelled.details.join(QLatin1Char('\n'));
        if (c.answers) {
            EXPECT_TRUE(perhapsWritten.isEmpty()) << perhapsWritten.join(QLatin1Char('\n'));
            EXPECT_LT(waited, 1000);
        } else {
            // Given up after the link's own wait for a reply.
            EXPECT_EQ(NamedRegisters(perhapsWritten), std::set<int>{0x1033});
            EXPECT_GE(waited, BackupSession::kCancelWaitMs - 100);
            EXPECT_LT(waited, BackupSession::kCancelWaitMs + 2000);
        }

        RunFor(1000);  // anything still queued or on the line has gone by now
        EXPECT_EQ(NamedRegisters(notWritten), StillDifferent(file, u.Backup()))
            << cancelled.details.join(QLatin1Char('\n'));
    }
}

// --- the program itself, with no display -------------------------------------------------------------

struct Result {
    int code = -1;
    QString out, err;
    bool crashed = false;  // ended by a signal
};

// Starts krvset as a shell would, with no display; inChild runs in the child before the program (to
// close descriptors, set limits).
void StartKrvset(QProcess& p, const QStringList& args, const QString& workDir,
                 const std::function<void()>& inChild = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), workDir);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    // Whatever the test runner ignores, the command starts with the signals as a terminal gives them.
    p.setChildProcessModifier([inChild] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        if (inChild) inChild();
    });
    p.start(qEnvironmentVariable("KRV_BUILD_DIR") + QStringLiteral("/src/krvset"), args);
}

Result Finished(QProcess& p, int waitMs) {
    const bool finished = p.waitForFinished(waitMs);
    EXPECT_TRUE(finished) << "still running after " << waitMs
                          << " ms: " << p.arguments().join(' ').toStdString();
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()), p.exitStatus() == QProcess::CrashExit};
}

Result Krvset(const QStringList& args, const QString& workDir, int waitMs = 120000,
              const std::function<void()>& inChild = {}) {
    QProcess p;
    StartKrvset(p, args, workDir, inChild);
    return Finished(p, waitMs);
}

// Adds `by` to the word and the value of every parameter of the file named in names.
bool Change(const QString& path, const QStringList& names, int by) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonArray params = root[QStringLiteral("parameters")].toArray();
    for (qsizetype i = 0; i < params.size(); ++i) {
        QJsonObject o = params[i].toObject();
        if (!names.contains(o.value(QStringLiteral("name")).toString())) continue;
        o[QStringLiteral("word")] = o.value(QStringLiteral("word")).toInt() + by;
        o[QStringLiteral("value")] = o.value(QStringLiteral("value")).toInt() + by;
        params[i] = o;
    }
    root[QStringLiteral("parameters")] = params;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(QJsonDocument(root).toJson()) > 0;
}

// The writes (function 06) the simulator received, from its --log.
int WritesSeen(const SimProcess& sim) {
    static const QRegularExpression write(QStringLiteral(" rx (ASCII|RTU) 01 06 "));
    int n = 0;
    for (const QString& line : sim.LogLines())
        if (write.match(line).hasMatch()) ++n;
    return n;
}

TEST(BackupE2E, CommandsWithoutADisplayBackUpRestoreAndCompare) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SimProcess a, b;
    QString pathA, pathB;
    ASSERT_TRUE(a.Start({QStringLiteral("--channels"), QStringLiteral("6")}, &pathA));
    ASSERT_TRUE(b.Start({QStringLiteral("--channels"), QStringLiteral("8"), QStringLiteral("--settings"),
                         QString::number(kOtherUnitWord), QStringLiteral("--drop"), QStringLiteral("0.03"),
                         QStringLiteral("--corrupt"), QStringLiteral("0.03")},
                        &pathB));
    const QString fileA = work.filePath(QStringLiteral("a.json"));
    const QString fileB = work.filePath(QStringLiteral("b.json"));
    const QStringList atA{QStringLiteral("--port"), QStringLiteral("COM1=") + pathA};
    const QStringList atB{QStringLiteral("--port"), QStringLiteral("COM2=") + pathB,
                          QStringLiteral("--settings"), QString::number(kOtherUnitWord)};

    Result r = Krvset(QStringList{QStringLiteral("backup")} + atA + QStringList{fileA}, work.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("152 pattern words"))) << r.out.toStdString();

    // Make the file differ from the factory's settings, as a configured unit's would.
    QFile f(fileA);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonArray params = root[QStringLiteral("parameters")].toArray();
    for (qsizetype i = 0; i < params.size(); ++i) {
        QJsonObject o = params[i].toObject();
        if (o.value(QStringLiteral("name")).toString() == QLatin1String("integral_time")) {
            o[QStringLiteral("word")] = 100 + o.value(QStringLiteral("channel")).toInt();
            o[QStringLiteral("value")] = 100 + o.value(QStringLiteral("channel")).toInt();
            params[i] = o;
        }
    }
    root[QStringLiteral("parameters")] = params;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
    f.close();

    // Another layout: shown, and nothing written without --force.
    r = Krvset(QStringList{QStringLiteral("restore")} + atB + QStringList{fileA}, work.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("layout"))) << r.err.toStdString();
    // Nothing went in: every changed setting still differs, and only those.
    r = Krvset(QStringList{QStringLiteral("compare")} + atB + QStringList{fileA}, work.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.count(QLatin1String("(integral_time), channel")), 6) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("6 differences"))) << r.out.toStdString();

    r = Krvset(QStringList{QStringLiteral("restore")} + atB + QStringList{QStringLiteral("--force"), fileA},
               work.path());
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("everything verified"))) << r.out.toStdString();
    // All of the file went in, but channels 7 and 8 of B were compared with nothing.
    r = Krvset(QStringList{QStringLiteral("compare")} + atB + QStringList{fileA}, work.path());
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("layout")) && r.err.contains(QLatin1String("channel 7, 8")))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("not compared"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QLatin1String("hold the same settings"))) << r.out.toStdString();
    r = Krvset(QStringList{QStringLiteral("backup")} + atB + QStringList{fileB}, work.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ParsedFile parsedB = ReadControllerFile(fileB);
    ASSERT_TRUE(parsedB.image);
    EXPECT_EQ(parsedB.image->address, 7);
    const ParsedFile parsedA = ReadControllerFile(fileA);
    ASSERT_TRUE(parsedA.image);
    EXPECT_TRUE(Compare(*parsedA.image, *parsedB.image, ChannelMap::Identity(6, 8)).empty());

    // A file that is not one is refused before any port is opened (this one names none that exists).
    const QString bad = work.filePath(QStringLiteral("bad.json"));
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write("{\"format\": \"krvset controller file\", \"format_version\": 9}");
    badFile.close();
    r = Krvset({QStringLiteral("restore"), QStringLiteral("--port"), QStringLiteral("COM3=/nonexistent/tty"),
                QStringLiteral("--force"), bad},
               work.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("bad.json")) && r.err.contains(QLatin1String("version 9")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("COM3"))) << r.err.toStdString();
    // A wrong command line.
    r = Krvset({QStringLiteral("restore"), fileA}, work.path());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("--port")));
}

// Ctrl-C, or a cron job's or a service manager's SIGTERM, half way through a restore: the controller
// holds part of the file, and the command says which part.
TEST(BackupE2E, ARestoreStoppedByASignalSaysWhatWasWrittenAndWhatWasNot) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        SimProcess sim;
        QString pty;
        ASSERT_TRUE(sim.Start({QStringLiteral("--pace"), QStringLiteral("--log")}, &pty));
        const QString file = work.filePath(QStringLiteral("unit.json"));
        const QStringList at{QStringLiteral("--port"), QStringLiteral("COM1=") + pty};
        Result r = Krvset(QStringList{QStringLiteral("backup")} + at + QStringList{file}, work.path());
        ASSERT_EQ(r.code, 0) << r.err;
        // 5 settings of 8 channels differ: 40 writes, some seconds at the controller's pace.
        ASSERT_TRUE(
            Change(file,
                   {QStringLiteral("integral_time"), QStringLiteral("derivative_time"),
                    QStringLiteral("cycle_time1"), QStringLiteral("cycle_time2"), QStringLiteral("ratio")},
                   1));

        QProcess p;
        StartKrvset(p, QStringList{QStringLiteral("restore")} + at + QStringList{file}, work.path());
        ASSERT_TRUE(WaitFor([&] { return WritesSeen(sim) >= 5; }, 30000));
        ::kill(static_cast<pid_t>(p.processId()), sig);
        r = Finished(p, 10000);
        ASSERT_LT(WritesSeen(sim), 40) << "the restore ended before the signal";

        EXPECT_FALSE(r.crashed) << "ended by the signal itself, without a word";
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.startsWith(QLatin1String("Restore broken off: Cancelled;"))) << r.out;
        EXPECT_GE(r.err.count(QLatin1String("krvset restore: Not written: ")), 1) << r.err;
        // What it calls not written is what the controller does not hold, the write on the line
        // having been answered first.
        EXPECT_FALSE(r.err.contains(QLatin1String("Perhaps written"))) << r.err;
        const QString after = work.filePath(QStringLiteral("after.json"));
        ASSERT_EQ(Krvset(QStringList{QStringLiteral("backup")} + at + QStringList{after}, work.path()).code,
                  0);
        const ParsedFile wanted = ReadControllerFile(file);
        const ParsedFile now = ReadControllerFile(after);
        ASSERT_TRUE(wanted.image && now.image);
        EXPECT_EQ(NamedRegisters(r.err.split(QLatin1Char('\n'))), StillDifferent(*wanted.image, *now.image))
            << r.err;
    }

    // Stopped while it waits for a controller that does not answer: no file, and a failure.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SimProcess other;
    QString pty;
    ASSERT_TRUE(other.Start({QStringLiteral("--settings"), QString::number(kOtherUnitWord)}, &pty));
    const QString file = work.filePath(QStringLiteral("unit.json"));
    QProcess p;
    StartKrvset(p, {QStringLiteral("backup"), QStringLiteral("--port"), QStringLiteral("COM1=") + pty, file},
                work.path());
    ASSERT_TRUE(p.waitForStarted());
    RunFor(1000);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    const Result r = Finished(p, 5000);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QStringLiteral("Cancelled\n"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A daemon or cron wrapper that starts the command with stdin, stdout and stderr closed: the port would
// take one of their numbers, and the messages told while it is open (here another firmware, restored
// with --force) would go onto the line and spoil a request.
TEST(BackupE2E, MessagesNeverGoOntoTheLineWhenTheStandardDescriptorsAreClosed) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SimProcess sim;
    QString pty;
    const QString rtu = QStringLiteral("327");  // 8E1, 38400, RTU: a stray byte breaks a frame's CRC
    ASSERT_TRUE(sim.Start({QStringLiteral("--log"), QStringLiteral("--settings"), rtu}, &pty));
    const QString file = work.filePath(QStringLiteral("unit.json"));
    const QStringList at{QStringLiteral("--port"), QStringLiteral("COM1=") + pty,
                         QStringLiteral("--settings"), rtu};
    ASSERT_EQ(Krvset(QStringList{QStringLiteral("backup")} + at + QStringList{file}, work.path()).code, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    root[QStringLiteral("firmware_word")] = root[QStringLiteral("firmware_word")].toInt() + 1;
    root[QStringLiteral("firmware")] = QStringLiteral("1.91");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
    f.close();
    ASSERT_TRUE(Change(file, {QStringLiteral("integral_time")}, 1));

    const int writesBefore = WritesSeen(sim);
    const Result r =
        Krvset(QStringList{QStringLiteral("restore"), QStringLiteral("--force")} + at + QStringList{file},
               work.path(), 120000, [] {
                   ::close(0);
                   ::close(1);
                   ::close(2);
               });
    EXPECT_EQ(r.code, 0);
    EXPECT_GE(WritesSeen(sim) - writesBefore, 8);  // the restore did write
    QStringList ignored;
    for (const QString& line : sim.LogLines())
        if (line.contains(QLatin1String("ignored"))) ignored << line;
    EXPECT_TRUE(ignored.isEmpty()) << ignored.join(QLatin1Char('\n'));
}

// A port that will not open is told with the system's reason, as scan tells it, and never as a port
// that does not exist when the device is there; a server that refuses the connection is told too.
TEST(BackupE2E, CommandsSayWhyThePortWillNotOpen) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SimProcess sim;
    QString simPath;
    ASSERT_TRUE(sim.Start({}, &simPath));
    const QString file = work.filePath(QStringLiteral("unit.json"));
    ASSERT_EQ(
        Krvset({QStringLiteral("backup"), QStringLiteral("--port"), QStringLiteral("COM1=") + simPath, file},
               work.path())
            .code,
        0);
    QTcpServer closed;  // a port on this machine that nobody listens on once it is closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("tcp://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // Takes the connection (in the kernel) and never negotiates: given up at the connect's 2 s, well
    // within the command's --timeout.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    const QString unset = QStringLiteral("rfc2217://127.0.0.1:%1").arg(mute.serverPort());

    // summary: the last word on stdout; a server's connection that was never made is not "lost".
    const struct {
        const char* command;
        QString device;
        QString reason;
        QString summary;
    } cases[] = {
        {"backup",
         QStringLiteral("/dev/null"),
         QStringLiteral("could not be opened: /dev/null cannot be opened: Inappropriate ioctl for device"),
         {}},
        {"compare",
         QStringLiteral("/dev/null"),
         QStringLiteral("could not be opened: /dev/null cannot be opened: Inappropriate ioctl for device"),
         {}},
        {"backup",
         work.filePath(QStringLiteral("ttyUSB9")),
         QStringLiteral("could not be opened: ") + work.filePath(QStringLiteral("ttyUSB9")) +
             QStringLiteral(" does not exist: the device is not plugged in or the path is wrong"),
         {}},
        {"restore", refused, QStringLiteral("Connection refused"),
         QStringLiteral("Not connected to a controller")},
        {"backup", unset, QStringLiteral("did not take up the line settings"),
         QStringLiteral("Not connected to a controller")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.device.toStdString());
        const Result r =
            Krvset({QLatin1String(c.command), QStringLiteral("--port"), QStringLiteral("COM1=") + c.device,
                    QStringLiteral("--timeout"), QStringLiteral("5"), file},
                   work.path(), 30000);
        EXPECT_EQ(r.code, 1);
        // On a line of the command's own, not only in the link's trace.
        EXPECT_TRUE(r.err.contains(
            QRegularExpression(QStringLiteral("(^|\\n)krvset %1: [^\\n]*").arg(QLatin1String(c.command)) +
                               QRegularExpression::escape(c.reason))))
            << r.err;
        EXPECT_FALSE(r.err.contains(QLatin1String("The serial port does not exist"))) << r.err;
        EXPECT_EQ(r.out.trimmed(), c.summary) << r.err;
    }
}

// Another program reading the device takes the replies: backup and scan name it before they tell that
// the controller does not answer.
TEST(BackupE2E, CommandsNameAnotherProgramReadingTheDevice) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SimProcess sim;
    QString simPath;
    ASSERT_TRUE(sim.Start({}, &simPath));
    QProcess reader;
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.start(QStringLiteral("cat"), {simPath});
    ASSERT_TRUE(reader.waitForStarted());
    const QString cat = QStringLiteral("cat (%1)").arg(reader.processId());
    ASSERT_TRUE(WaitFor([&] { return DeviceHolders(simPath).contains(cat); }, 3000));
    const QString named = QStringLiteral(
                              ": %1 is also open in another program: %2; its reading takes the "
                              "controller's replies\n")
                              .arg(simPath, cat);
    const QString port = QStringLiteral("COM1=") + simPath;

    Result r = Krvset({QStringLiteral("backup"), QStringLiteral("--port"), port, QStringLiteral("--timeout"),
                       QStringLiteral("2"), work.filePath(QStringLiteral("unit.json"))},
                      work.path(), 30000);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("krvset backup") + named)) << r.err;
    r = Krvset({QStringLiteral("scan"), QStringLiteral("--port"), port, QStringLiteral("--last"),
                QStringLiteral("2")},
               work.path(), 30000);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("krvset scan") + named)) << r.err;
    EndProcess(reader);
}

// Each command ends within a few of its own --timeout, whatever the controller does: answers at access
// level 1 (the unit is not read there), refuses a block, or does not answer at all.
TEST(BackupE2E, CommandsEndWhenTheControllerCannotGiveEverythingOrDoesNotAnswer) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString file = work.filePath(QStringLiteral("unit.json"));
    const auto run = [&](const char* command, const QString& path, const QStringList& more = {}) {
        return Krvset(
            QStringList{QLatin1String(command), QStringLiteral("--port"), QStringLiteral("COM1=") + path,
                        QStringLiteral("--timeout"), QStringLiteral("2")} +
                more + QStringList{file},
            work.path(), 30000);
    };

    SimProcess level1;
    QString path;
    ASSERT_TRUE(level1.Start({QStringLiteral("--access-level"), QStringLiteral("1")}, &path));
    Result r = run("backup", path);
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("temperature unit was not read"))) << r.out.toStdString();
    // Neither unit known: told, and nothing else differs.
    r = run("compare", path);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("no temperature unit"))) << r.err.toStdString();
    r = run("restore", path);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();

    SimProcess refusing;
    ASSERT_TRUE(refusing.Start({QStringLiteral("--exception-reg"), QStringLiteral("0x4890"),
                                QStringLiteral("--exception-code"), QStringLiteral("2")},
                               &path));
    for (const char* command : {"compare", "backup"}) {
        SCOPED_TRACE(command);
        r = run(command, path);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("alarm_delay"))) << r.out.toStdString();
        EXPECT_TRUE(
            r.err.contains(QLatin1String("0x4890, the controller refused the read with exception 2)")))
            << r.err.toStdString();
    }

    // Station 7 on the line, station 1 asked: nothing ever answers, not even the first live pass.
    SimProcess other;
    ASSERT_TRUE(other.Start({QStringLiteral("--settings"), QString::number(kOtherUnitWord)}, &path));
    QElapsedTimer took;
    took.start();
    r = run("backup", path, {QStringLiteral("--settings"), QStringLiteral("453")});
    EXPECT_EQ(r.code, 1);
    EXPECT_GE(took.elapsed(), 1500);  // the timer may fire a little early
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_TRUE(r.out.contains(QLatin1String("did not answer"))) << r.out.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("replies came")))
        << "silence told as replies: " << r.err.toStdString();

    // Replies come, but none can be taken: another station's on every request, or broken ones. The
    // command says what they were, not only that the controller did not answer.
    const struct {
        const char* fault;
        const char* told;
    } wrongReplies[] = {
        {"--wrong-address", "Reply refused (wrong address: from station 2) to read "},
        {"--corrupt", "Reply refused (checksum: bad LRC) to read "},
    };
    for (const auto& w : wrongReplies) {
        SCOPED_TRACE(w.fault);
        SimProcess wrong;
        ASSERT_TRUE(wrong.Start({QLatin1String(w.fault), QStringLiteral("1")}, &path));
        r = run("backup", path);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.contains(QLatin1String("did not answer"))) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(
            QLatin1String(" replies came, none of them the answer to the request; the last: ") +
            QLatin1String(w.told)))
            << r.err.toStdString();
    }
}

// Without --settings the commands take the word of the settings file in the working directory; one
// that is there but cannot be used gives 453, and stderr says so before the controller's silence does.
// --settings is read in decimal or 0x hex.
// A word for RTU with 7 data bits, which no controller answers, is refused as scan refuses it.
TEST(BackupE2E, CommandsSayWhyTheyWillNotUseASettingsWord) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    SimProcess sim;
    QString path;
    ASSERT_TRUE(sim.Start({QStringLiteral("--settings"), QStringLiteral("577")}, &path));
    {
        QFile settings(work.filePath(QStringLiteral("SETHVX.$$$")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("0x241\r\n");  // 577, but in hex
    }
    const QString file = work.filePath(QStringLiteral("unit.json"));
    const QStringList at{QStringLiteral("--port"), QStringLiteral("COM1=") + path,
                         QStringLiteral("--timeout"), QStringLiteral("2")};
    const QString told = QStringLiteral(
        "krvset backup: SETHVX.$$$ holds no settings word on its first line; default settings "
        "used (453)\n");
    Result r = Krvset(QStringList{QStringLiteral("backup")} + at + QStringList{file}, work.path(), 30000);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(told)) << r.err;

    // Given, the word is taken in hex or in decimal; a leading zero is no octal (0577 read as octal
    // is 383, another baud rate).
    for (const char* given : {"0x241", "0577"}) {
        SCOPED_TRACE(given);
        r = Krvset(QStringList{QStringLiteral("backup")} + at +
                       QStringList{QStringLiteral("--settings"), QLatin1String(given), file},
                   work.path(), 30000);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(r.err.contains(QLatin1String("SETHVX"))) << r.err;
    }

    // An RTU word with 7 data bits (455) is refused before the port is opened, given or in the file.
    for (const char* command : {"backup", "restore", "compare"}) {
        SCOPED_TRACE(command);
        r = Krvset(QStringList{QLatin1String(command)} + at +
                       QStringList{QStringLiteral("--settings"), QStringLiteral("455"), file},
                   work.path(), 30000);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(
            r.err.startsWith(QStringLiteral("krvset %1: RTU needs 8 data bits: the settings word says 7\n")
                                 .arg(QLatin1String(command))))
            << r.err;
    }
    // So is a word in the file that the controller cannot hold: unpacked into the nearest choices it
    // would reach another baud rate or address, and only the controller's silence would be told.
    const struct {
        const char* file;
        const char* told;
    } unusable[] = {
        {"455", "RTU needs 8 data bits: the settings word says 7"},
        {"501", "its baud-rate bits (6..4) hold 7: 0 to 6 (2400 to 115200 baud)"},
        {"461", "its parity bits (3..2) hold 3: 0 to 2 (none, even, odd)"},
        {"65477", "its station address (bits 15..8) is 255: 1 to 247"},
        {"70000", "no settings word 0 to 65535"},
        {"-1", "no settings word 0 to 65535"},
    };
    for (const auto& u : unusable) {
        SCOPED_TRACE(u.file);
        {
            QFile settings(work.filePath(QStringLiteral("SETHVX.$$$")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write(QByteArray(u.file) + "\r\n");
        }
        r = Krvset(QStringList{QStringLiteral("backup")} + at + QStringList{file}, work.path(), 30000);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("krvset backup: SETHVX.$$$ holds %1: %2; give --settings WORD\n")
                             .arg(QLatin1String(u.file), QLatin1String(u.told)));
    }
}

}  // namespace
}  // namespace krv::test
