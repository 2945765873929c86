// The whole program against the krvsim process over a pseudo-terminal, in real time, with the simulator
// playing its line faults, while an operator works the real forms: parameter entries (one of them to a
// register the controller refuses), mode panels, unlock entries, a change of the communication settings
// and back, program reads and uploads. The link must never stall, every write must end carried out by
// the controller (by its own log) and shown, or refused in plain view, and the last upload must be in
// the controller word for word: read back by a fresh program over a second connection, and by the
// controller's own log of the writes it carried out.
//
// KRV_SOAK_PTY_SECONDS sets the length of the run (scripts/soak.sh), KRV_SOAK_SEED the fault seed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>
#include <random>

#include "app_fixture.h"
#include "link/serial_link.h"
#include "sim/code_file.h"
#include "soak_simlog_fixture.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

int RunSeconds() {
    bool ok = false;
    const int s = qEnvironmentVariable("KRV_SOAK_PTY_SECONDS").toInt(&ok);
    return ok && s > 0 ? s : 60;
}

QString Seed() {
    const QString s = qEnvironmentVariable("KRV_SOAK_SEED");
    return s.isEmpty() ? QStringLiteral("21") : s;
}

// 38400 baud, ASCII, address 1 (8 data bits, no parity: what a pseudo-terminal carries).
const QStringList kFaults = {"--settings",      "325",  "--drop",      "0.02", "--corrupt",       "0.02",
                             "--late",          "2500", "--late-rate", "0.01", "--noise",         "0.01",
                             "--wrong-address", "0.01", "--split",     "0.05", "--exception-reg", "0x1052"};

struct Outcomes {
    int tries = 0;
    int shown = 0;     // carried out by the controller and shown in the window after the read-back
    int kept = 0;      // carried out; the pass after it did not read it again, the field keeps the entry
    int refused = 0;   // refused by the controller, the slot cleared
    int reported = 0;  // an upload that failed, with the message
    int byHand = 0;    // settings taken, their acknowledgement lost: link bar set by hand
};

class PtySoak {
public:
    explicit PtySoak(AppFixture& f) : f_(f), random_(Seed().toUInt()) {
        std::string error;
        krvsim::LoadCodeFile(
            qEnvironmentVariable("KRV_SOURCE_DIR").toStdString() + "/sim/krvsim-defaults.ini", codes_,
            &error);
    }

    // Runs the event loop for ms (or until done), watching the poll: while connected, transactions keep
    // ending (a reply accepted or refused, or a time-out), and the longest wait for the next end and for
    // the next accepted reply are kept.
    bool Run(int ms, const std::function<bool()>& done = {}) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (done && done()) return true;
            RunFor(20);
            Watch();
        }
        return done ? done() : false;
    }

    void Watch() {
        if (!clock_.isValid()) clock_.start();
        const qint64 now = clock_.elapsed();
        const LinkState& l = f_.State().link;
        const long ended = l.iRepliesAccepted + l.iRepliesRefused + l.iTimeouts;
        if (!l.bConnected || ended != lastEnded_) {
            lastEnded_ = ended;
            lastEndMs_ = now;
        }
        if (!l.bConnected || l.iRepliesAccepted != lastAccepted_) {
            lastAccepted_ = l.iRepliesAccepted;
            lastAcceptedMs_ = now;
        }
        longestCycleMs = std::max(longestCycleMs, now - lastEndMs_);
        longestSilenceMs = std::max(longestSilenceMs, now - lastAcceptedMs_);
    }

    bool Connect() {
        f_.app->Link().StartBtClick();
        const long before = f_.State().link.iRepliesAccepted;
        return f_.State().link.bConnected &&
               Run(20000, [&] { return f_.State().link.iRepliesAccepted >= before + 10; });
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A COEFF entry typed with one decimal; the window shows it with two once it is read back.
    void Parameter(bool refusedOne) {
        Outcomes& o = refusedOne ? refusedEntry : entry;
        ++o.tries;
        const int c = refusedOne ? 3 : (Pick(0, 1) == 0 ? 1 : Pick(4, 8));
        const int tenths = Pick(10, 999);
        const QString name = QStringLiteral("COEFF%1").arg(c);
        const QString typed = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
        const double since = SimSeconds();
        f_.MainWindow().Enter(name, typed);
        ASSERT_TRUE(f_.State().writes.Pending()) << typed.toStdString();
        ASSERT_TRUE(Run(120000, [&] { return !f_.State().writes.Pending(); }))
            << name.toStdString() << " pending";
        const int reg = 0x1050 + c - 1;
        const auto took = ControllerTook(reg, tenths * 10, since);
        ASSERT_TRUE(took.has_value()) << name.toStdString() << ": the controller never received it";
        if (!*took) {
            ++o.refused;
            EXPECT_TRUE(refusedOne) << name.toStdString() << " refused";
            return;
        }
        EXPECT_FALSE(refusedOne) << "the refused register was written";
        // Until the parameters are read again after the write: a read that went out before it may
        // still bring the old value, and a first pass also reads the calibration block.
        Run(120000, [&] { return f_.WaitParamsRead(0); });
        const QString shown = f_.Main().Text(name);
        if (shown == typed + QLatin1Char('0'))
            ++o.shown;
        else if (shown == typed)
            ++o.kept;
        else
            ADD_FAILURE() << name.toStdString() << " shows " << shown.toStdString() << " after "
                          << typed.toStdString();
    }

    void ModePanel() {
        ++mode.tries;
        const int c = Pick(1, 8);
        const bool run = Pick(0, 1) == 1;
        const double since = SimSeconds();
        f_.MainWindow().Click(
            QStringLiteral("%1%2").arg(run ? QStringLiteral("RUN") : QStringLiteral("STOP")).arg(c));
        ASSERT_TRUE(f_.State().writes.Pending());
        const int reg = test::WriteReg(f_.State().writes);
        const int value = test::WriteValue(f_.State().writes);
        ASSERT_TRUE(Run(120000, [&] { return !f_.State().writes.Pending(); }));
        const auto took = ControllerTook(reg, value, since);
        ASSERT_TRUE(took.has_value()) << "mode panel write never received";
        EXPECT_TRUE(*took) << "run state " << value << " refused";
        ++mode.shown;
    }

    void Unlock() {
        ++unlock.tries;
        const double since = SimSeconds();
        f_.MainWindow().Click(QStringLiteral("SecretSetupBt"));
        f_.MainWindow().Enter(QStringLiteral("LockPassword"),
                              QStringLiteral("1%1").arg(codes_.levelCodes[0], 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(test::PasswordWrite(f_.State().writes));
        ASSERT_TRUE(Run(
            120000, [&] { return !f_.State().writes.Pending() && !test::PasswordWrite(f_.State().writes); }));
        ASSERT_TRUE(ControllerTook(0x4642, 1, since).value_or(false)) << "unlock level never carried out";
        // The lock opens and the password dialog comes up, unless the one read of the lock was missed.
        const bool opened = Run(60000, [&] {
            return f_.app->SecretDialog().Root()->isVisible() || !f_.State().poll.bScanPassword;
        });
        if (f_.app->SecretDialog().Root()->isVisible())
            ++unlock.shown;
        else if (opened)
            ++unlock.kept;
        f_.app->SecretDialog().Fields().SetVisible(QStringLiteral("SECRET"), false);
    }

    // The link bar's baud rate moves to 19200 and back through the communication-settings dialog.
    void Settings(int baudIndex) {
        ++settings.tries;
        f_.MainWindow().Click(QStringLiteral("CommSetupBt"));
        Operator dialog(f_.app->CommDialog());
        dialog.Choose(QStringLiteral("ComBaudRate"), baudIndex);
        dialog.Choose(QStringLiteral("ComBitLen"), 1);
        dialog.Choose(QStringLiteral("ComParity"), 0);
        const double since = SimSeconds();
        Watch();
        const qint64 okMs = clock_.elapsed();
        dialog.Click(QStringLiteral("OKBt1"));
        ASSERT_TRUE(test::CommSetWrite(f_.State().writes));
        const int word = test::CommSetWord(f_.State().writes);
        // Acknowledged, the link closes at once; when the controller has taken the settings and the link
        // is still up a while later, the acknowledgement was lost.
        const bool closed = Run(30000, [&] {
            return !f_.State().link.bConnected ||
                   (ControllerTook(0x4820, word, since).value_or(false) && clock_.elapsed() > okMs + 10000);
        });
        if (closed && f_.State().link.bConnected) {
            // Taken by the controller, its acknowledgement lost: the operator sets the link bar by hand.
            ++settings.byHand;
            f_.app->Link().StartBtClick();
            f_.Main().SelectEntry(QStringLiteral("ComBaudrate"), baudIndex);
        }
        ASSERT_TRUE(closed) << "settings neither acknowledged nor taken";
        EXPECT_EQ(f_.Main().SelectedIndex(QStringLiteral("ComBaudrate")), baudIndex);
        RunFor(500);
        ASSERT_TRUE(Connect()) << "no polling at the new baud rate";
        ++settings.shown;
    }

    void ProgramRead() {
        ++read.tries;
        f_.MainWindow().Click(QStringLiteral("ProgramBt"));
        Operator(f_.app->ProgDialog()).Click(QStringLiteral("ReadSBt"));
        ASSERT_TRUE(f_.State().poll.bProgramRead);
        ASSERT_TRUE(Run(240000, [&] { return !f_.State().poll.bProgramRead; })) << "read never ended";
        ++read.shown;
    }

    // Edits the whole set and uploads it; true when the upload ended complete.
    bool ProgramUpload() {
        ++upload.tries;
        PatternState& ps = f_.State().patterns;
        for (int p = 0; p < 8; ++p) {
            ps.ProgMaxStep[p] = Pick(0, 7);
            ps.ProgExecCount[p] = Pick(0, 99);
            ps.ProgLink[p] = Pick(0, 9);
            for (int s = 0; s < 8; ++s) {
                ps.ProgSV[p][s] = Pick(-1999, 9999);
                ps.ProgTime[p][s] = Pick(0, 959);
            }
        }
        edited = ps;
        const qsizetype messages = f_.prompts.Messages().size();
        Operator(f_.app->ProgDialog()).Click(QStringLiteral("WrBt"));
        EXPECT_TRUE(test::ProgramUpload(f_.State().writes)) << "WrBt did not start the upload";
        if (!Run(600000, [&] { return !test::ProgramUpload(f_.State().writes); })) {
            ADD_FAILURE() << "upload never ended";
            return false;
        }
        if (f_.prompts.Messages().mid(messages).contains(QStringLiteral("写入设定失败 !"))) {
            ++upload.reported;
            return false;
        }
        ++upload.shown;
        return true;
    }

    // Whether the controller received this write since then, and carried it out; nothing: never received.
    std::optional<bool> ControllerTook(int reg, int value, double since) const {
        std::optional<bool> took;
        for (const LoggedWrite& w : LoggedWrites(ParseSimLog(f_.sim.LogLines())))
            if (w.seconds >= since && w.reg == reg && (w.value == value || w.value < 0))
                took = took.value_or(false) || w.done;
        return took;
    }

    // The simulator's clock, from the last line it logged.
    double SimSeconds() const {
        const auto frames = ParseSimLog(f_.sim.LogLines());
        return frames.empty() ? 0.0 : frames.back().seconds;
    }

    void Print() const {
        const AppState& s = f_.State();
        std::printf("\npseudo-terminal soak, %d s\n", RunSeconds());
        std::printf("  replies accepted %ld, refused %ld, time-outs %ld\n", s.link.iRepliesAccepted,
                    s.link.iRepliesRefused, s.link.iTimeouts);
        std::printf(
            "  longest wait, connected: for the next transaction to end %lld ms, for an accepted reply %lld "
            "ms\n",
            static_cast<long long>(longestCycleMs), static_cast<long long>(longestSilenceMs));
        const std::pair<const char*, const Outcomes*> rows[] = {
            {"parameter entry", &entry}, {"refused register", &refusedEntry}, {"mode panel", &mode},
            {"unlock pair", &unlock},    {"settings change", &settings},      {"program read", &read},
            {"program upload", &upload}};
        std::printf("  %-18s %6s %6s %6s %8s %9s %7s\n", "action", "tries", "shown", "kept", "refused",
                    "reported", "byHand");
        for (const auto& [name, o] : rows)
            std::printf("  %-18s %6d %6d %6d %8d %9d %7d\n", name, o->tries, o->shown, o->kept, o->refused,
                        o->reported, o->byHand);
        for (const auto& [name, o] : rows)
            ::testing::Test::RecordProperty(std::string("pty_") + name, std::to_string(o->tries));
        ::testing::Test::RecordProperty("pty_accepted", std::to_string(s.link.iRepliesAccepted));
        ::testing::Test::RecordProperty("pty_refused", std::to_string(s.link.iRepliesRefused));
        ::testing::Test::RecordProperty("pty_timeouts", std::to_string(s.link.iTimeouts));
    }

    Outcomes entry, refusedEntry, mode, unlock, settings, read, upload;
    PatternState edited;
    qint64 longestCycleMs = 0;    // connected, from one transaction's end to the next
    qint64 longestSilenceMs = 0;  // connected, from one accepted reply to the next

private:
    AppFixture& f_;
    std::mt19937 random_;
    krvsim::Codes codes_;
    QElapsedTimer clock_;
    long lastEnded_ = -1;
    qint64 lastEndMs_ = 0;
    long lastAccepted_ = -1;
    qint64 lastAcceptedMs_ = 0;
};

TEST(PtySoak, PollingSurvivesTheFaultsAndEveryWriteEndsCarriedOutOrRefused) {
    AppFixture f;
    ASSERT_TRUE(f.Start(kFaults + QStringList{"--log", "--seed", Seed()}));
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    PtySoak soak(f);
    ASSERT_TRUE(soak.Connect()) << f.prompts.Messages().join(",").toStdString();

    QElapsedTimer t;
    t.start();
    const qint64 end = RunSeconds() * 1000LL;
    int turn = 0;
    while (t.elapsed() < end && !::testing::Test::HasFatalFailure()) {
        switch (turn++ % 8) {
            case 0:
            case 4:
                soak.Parameter(false);
                break;
            case 1:
                soak.ModePanel();
                break;
            case 2:
                soak.Unlock();
                break;
            case 3:
                soak.ProgramRead();
                break;
            case 5:
                soak.Parameter(true);
                break;
            case 6:
                if (turn % 16 == 7) {  // every second round
                    soak.Settings(3);  // 19200 baud
                    soak.Settings(4);  // and back to 38400
                }
                break;
            case 7:
                soak.ProgramUpload();
                break;
        }
        soak.Run(soak.Pick(200, 2000));
    }
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // A last upload that ends complete (an unlucky run of faults may fail one, with the message).
    bool complete = false;
    for (int i = 0; i < 3 && !complete; ++i)
        complete = soak.ProgramUpload();
    ASSERT_TRUE(complete);
    const PatternState edited = soak.edited;
    soak.Print();
    // A time-out and its pause take 3 s; more than a few in a row would be the poll stopping.
    EXPECT_LT(soak.longestCycleMs, 10000) << "the poll stalled";
    for (const Outcomes* o : {&soak.entry, &soak.refusedEntry, &soak.mode, &soak.unlock, &soak.read})
        EXPECT_GT(o->tries, 0);
    EXPECT_EQ(soak.refusedEntry.refused, soak.refusedEntry.tries);

    // A second connection, of a fresh program that knows nothing of the edit, reads the set back.
    f.app->Link().StartBtClick();
    f.RestartApp();
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    PtySoak second(f);
    ASSERT_TRUE(second.Connect());
    second.ProgramRead();
    const PatternState& read = f.State().patterns;
    EXPECT_EQ(read.ProgMaxStep, edited.ProgMaxStep);
    EXPECT_EQ(read.ProgExecCount, edited.ProgExecCount);
    EXPECT_EQ(read.ProgLink, edited.ProgLink);
    EXPECT_EQ(read.ProgSV, edited.ProgSV);
    EXPECT_EQ(read.ProgTime, edited.ProgTime);
    f.app->Link().StartBtClick();
    f.sim.Stop();
    std::printf("  %s\n", f.sim.Output()
                              .split(QLatin1Char('\n'))
                              .filter(QStringLiteral("stopped"))
                              .join("")
                              .toUtf8()
                              .constData());

    // And the controller's own log of the writes it carried out holds the same set.
    const std::map<int, int> regs = WrittenRegisters(LoggedWrites(ParseSimLog(f.sim.LogLines())));
    auto held = [&](int reg) { return regs.count(reg) ? regs.at(reg) : -1; };
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(held(0x4668 + p), edited.ProgMaxStep[p]) << p;
        EXPECT_EQ(held(0x4670 + p), edited.ProgExecCount[p]) << p;
        EXPECT_EQ(held(0x4678 + p), edited.ProgLink[p]) << p;
        for (int s = 0; s < 8; ++s) {
            EXPECT_EQ(held(0x4680 + 16 * p + 2 * s), edited.ProgSV[p][s] & 0xFFFF) << p << "," << s;
            EXPECT_EQ(held(0x4681 + 16 * p + 2 * s), edited.ProgTime[p][s]) << p << "," << s;
        }
    }
}

}  // namespace
}  // namespace krv::test
