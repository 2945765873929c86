// Hours of polling in virtual time against the simulated controller playing every line fault it has:
// dropped, corrupted, late, wrong-address, noisy and split replies, and an exception for one register.
// Meanwhile an operator keeps working: parameter entries, mode panels, unlock entries, a change of the
// communication settings with the reconnect it needs, program reads and uploads. The run checks that the
// poll never stops and never has two requests out, that no reply is decoded for a request it does not
// answer unless it came later than the time-out and the quiet after it and has the very shape of the
// answer to the request then out (nothing in such a reply tells them apart; it is counted), that every
// operator write ends acknowledged and read back, or dropped by an exception in plain view, that every
// transfer is exact or reported, and that no program read ends with a set the controller does not hold.
//
// KRV_SOAK_SECONDS sets the virtual seconds per scenario, KRV_SOAK_SEED the fault seed,
// KRV_SOAK_EXCEPTION_REG the register the controller refuses (scripts/soak.sh).
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "link/comm_settings.h"
#include "soak_rig_fixture.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

constexpr int64_t kSecond = 1000;

// Five and a half hours per scenario, about half a minute in all; under the sanitizers, which look for
// memory faults rather than figures and run twenty times slower, a tenth of that.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kDefaultSeconds = 2000;
#else
constexpr int64_t kDefaultSeconds = 20000;
#endif

int64_t SoakSeconds() {
    bool ok = false;
    const int64_t s = qEnvironmentVariable("KRV_SOAK_SECONDS").toLongLong(&ok);
    return ok && s > 0 ? s : kDefaultSeconds;
}

// KRV_SOAK_EXCEPTION_REG moves the refused register elsewhere, a read register included (0x4826).
uint16_t RefusedRegister(uint16_t fallback) {
    bool ok = false;
    const uint16_t r = static_cast<uint16_t>(qEnvironmentVariable("KRV_SOAK_EXCEPTION_REG").toUInt(&ok, 0));
    return ok ? r : fallback;
}

uint64_t SoakSeed(uint64_t fallback) {
    bool ok = false;
    const uint64_t s = qEnvironmentVariable("KRV_SOAK_SEED").toULongLong(&ok);
    return ok ? s : fallback;
}

struct Scenario {
    const char* name;
    int settingsWord;  // the controller's at start
    int otherWord;     // what the settings changes alternate with
    int lateMs;        // how late a late reply is
    uint64_t seed;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

// A parameter edit family: Tag row, decimal places, write register and read-back register of channel 1,
// and a range the controller accepts.
struct Family {
    const char* prefix;
    int row;
    int decimals;
    uint16_t writeBase;
    uint16_t readBase;
    int low;
    int high;
};
const Family kFamilies[] = {
    {"COEFF", 4, 2, 0x1050, 0x4750, 1, 9999},    {"PB", 5, 1, 0x1028, 0x4728, 1, 9999},
    {"Hyst1", 11, 1, 0x1060, 0x4760, 0, 9999},   {"CycTime1", 13, 0, 0x10C8, 0x47C8, 1, 100},
    {"ALM1DLY", 28, 0, 0x1990, 0x4890, 0, 9999},
};
// The controller answers every write of this register (COEFF of channel 3) with an exception.
constexpr uint16_t kRefusedRegister = 0x1052;

QString Typed(int value, int decimals) {
    if (decimals == 0) return QString::number(value);
    const int scale = decimals == 1 ? 10 : 100;
    return QStringLiteral("%1.%2").arg(value / scale).arg(value % scale, decimals, 10, QLatin1Char('0'));
}

// What became of the operator's actions of one kind.
struct Tally {
    long attempts = 0;
    long done = 0;      // acknowledged and read back, transfer exact, reconnected on the new settings
    long refused = 0;   // dropped by the controller's exception, in plain view
    long reported = 0;  // an upload that failed, with the operator told
    long lost = 0;      // the controller and the window disagree afterwards, or a failure went unreported
    long lostOutOfStep = 0;  // of those, lost while replies were being taken for other requests
    long unresolved = 0;     // still pending at the deadline
    long byHand = 0;      // settings taken by the controller, its acknowledgement lost: link bar set by hand
    long readMissed = 0;  // of the done: acknowledged and held, but the one read-back reply was missed
    long notReread = 0;   // of the done: acknowledged and held, the pass it started was past the register
};

class Soak {
public:
    Soak(const Scenario& scenario, int64_t seconds) : scenario_(scenario), seconds_(seconds) {
        RigOptions options;
        options.settingsWord = scenario.settingsWord;
        options.seed = SoakSeed(scenario.seed);
        options.faults.dropRate = 0.02;
        options.faults.corruptRate = 0.02;
        options.faults.lateMs = scenario.lateMs;
        options.faults.lateRate = 0.01;
        options.faults.wrongAddressRate = 0.01;
        options.faults.noiseRate = 0.01;
        options.faults.splitRate = 0.05;
        options.faults.exceptionRegister = RefusedRegister(kRefusedRegister);
        options.faults.exceptionCode = 4;  // slave device failure
        // KRV_SOAK_EXCEPTION_ONLY=1: the refused register is the only fault, to see what it does alone.
        if (qEnvironmentVariableIntValue("KRV_SOAK_EXCEPTION_ONLY") == 1) {
            krvsim::FaultOptions only;
            only.exceptionRegister = options.faults.exceptionRegister;
            only.exceptionCode = options.faults.exceptionCode;
            options.faults = only;
        }
        rig_ = std::make_unique<SoakRig>(options);
        random_.seed(options.seed);
        currentWord_ = scenario.settingsWord;
    }

    void Run() {
        SoakRig& rig = *rig_;
        rig.PressConnect();
        ASSERT_TRUE(rig.state.link.bConnected);
        ASSERT_TRUE(rig.RunFor(30 * kSecond, [&] { return rig.Figures().accepted >= 20; }))
            << "the simulator never answered";
        const int64_t end = seconds_ * kSecond;
        // One round of the operator's work; settings changes are rarer, every second round.
        enum Action { kParam, kRefused, kMode, kUnlock, kRead, kUpload, kSettings };
        const Action round[] = {kParam,  kMode, kUnlock, kRead,   kParam, kRefused,
                                kUpload, kMode, kParam,  kUnlock, kParam, kSettings};
        int turn = 0;
        while (rig.Now() < end && !::testing::Test::HasFatalFailure()) {
            if (!rig.state.link.bConnected) {
                // The operator sees the button read "connect" again and presses it.
                ++unexpectedDisconnects;
                rig.PressConnect();
            }
            const Action action = round[turn % std::size(round)];
            const bool settingsRound = turn % (2 * std::size(round)) == std::size(round) - 1;
            ++turn;
            switch (action) {
                case kParam:
                    Parameter(false);
                    break;
                case kRefused:
                    Parameter(true);
                    break;
                case kMode:
                    ModePanel();
                    break;
                case kUnlock:
                    Unlock();
                    break;
                case kRead:
                    ProgramRead();
                    break;
                case kUpload:
                    ProgramUpload();
                    break;
                case kSettings:
                    if (settingsRound)
                        SettingsChange();
                    else
                        Unlock();
                    break;
            }
            rig.RunFor(Pick(1, 10) * kSecond);
        }
    }

    void Report() const;
    const SoakRig& Rig() const { return *rig_; }
    std::map<std::string, Tally> tallies;
    long unexpectedDisconnects = 0;

private:
    // Whether, since t, a reply was taken for a request it did not answer: a loss may be that.
    bool OutOfStepSince(int64_t t) const {
        for (auto it = rig_->Transactions().rbegin(); it != rig_->Transactions().rend() && it->sentMs >= t;
             ++it)
            if (it->Mismatched()) return true;
        return false;
    }
    void Lost(Tally& tally, int64_t since, const std::string& what) {
        ++tally.lost;
        if (OutOfStepSince(since)) {
            ++tally.lostOutOfStep;
            return;
        }
        ADD_FAILURE() << scenario_.name << " at " << rig_->Now() / kSecond << " s: " << what;
    }

    // A queued write: resolved acknowledged and read back, or refused with the pass restarted at step 0.
    void Resolve(Tally& tally, uint16_t writeReg, uint16_t value, uint16_t readReg, int64_t t0,
                 const std::string& what) {
        SoakRig& rig = *rig_;
        if (!rig.RunFor(600 * kSecond, [&] { return !rig.state.writes.Pending(); })) {
            ++tally.unresolved;
            ADD_FAILURE() << what << ": still pending after 600 s";
            return;
        }
        const Transaction* last = rig.LastWrite(writeReg, value, t0);
        if (!last) {
            Lost(tally, t0, what + ": the slot emptied without the write going out");
            return;
        }
        const uint16_t before = rig.sim->Holding(readReg);
        (void)before;
        if (last->end == TxnEnd::Accepted && (last->function & 0x80)) {
            // Refused: the next read is the first live step, and the window is read again.
            const Transaction* next = rig.Find(last->id + 1);
            const bool restarted = next && next->request.function == 3 && next->request.reg == 0x4700;
            if (!restarted || last->simFunction != (0x80 | 6)) {
                Lost(tally, t0, what + ": an exception reply did not restart the pass as it should");
                return;
            }
            ++tally.refused;
            return;
        }
        // The write sends the parameter block round again; its pass ends when it has been read through.
        const int64_t acked = rig.Now();
        rig.RunFor(600 * kSecond, [&] {
            return !rig.state.poll.bScanParams || !rig.MatchedValuesSince(readReg, acked).empty();
        });
        const auto seen = rig.MatchedValuesSince(readReg, acked);
        if (rig.sim->Holding(readReg) != value) {
            Lost(tally, t0,
                 what + ": acknowledged, but the controller holds " +
                     std::to_string(rig.sim->Holding(readReg)) + " (before " + std::to_string(before) + ")");
        } else if (seen.empty()) {
            // The one read of the register in that pass was missed: the field keeps the typed text.
            ReadMissed(tally, readReg, acked, what);
        } else if (seen.front() != value) {
            Lost(tally, t0, what + ": the window reads " + std::to_string(seen.front()));
        } else {
            ++tally.done;
        }
    }

    // The value was not seen again: either every read of the register since was missed, or none went
    // out because the pass that the write started had already gone past the register. Either way the
    // field keeps the typed text; a read of it that came in right would have been seen.
    void ReadMissed(Tally& tally, uint16_t reg, int64_t since, const std::string& what) {
        bool anyRead = false;
        for (const Transaction& t : rig_->Transactions()) {
            if (t.sentMs < since || t.request.function != 3 || reg < t.request.reg ||
                reg >= t.request.reg + t.request.value)
                continue;
            anyRead = true;
            if (t.end == TxnEnd::Accepted && !t.Mismatched()) {
                ++tally.unresolved;
                ADD_FAILURE() << scenario_.name << ": " << what << ": read back right, but not seen";
                return;
            }
        }
        ++tally.done;
        ++(anyRead ? tally.readMissed : tally.notReread);
    }

    void Parameter(bool refusedOne) {
        SoakRig& rig = *rig_;
        const Family& f =
            refusedOne ? kFamilies[0] : kFamilies[Pick(0, static_cast<int>(std::size(kFamilies)) - 1)];
        const int c = refusedOne ? 3 : Pick(1, 8);
        const int value = Pick(f.low, f.high);
        const uint16_t writeReg = static_cast<uint16_t>(f.writeBase + c - 1);
        Tally& tally = tallies[refusedOne ? "parameter, refused register" : "parameter entry"];
        ++tally.attempts;
        const int64_t t0 = rig.Now();
        rig.EnterParameter(QStringLiteral("%1%2").arg(QLatin1String(f.prefix)).arg(c), f.row * 10 + c,
                           Typed(value, f.decimals));
        ASSERT_TRUE(rig.state.writes.Pending() && test::WriteReg(rig.state.writes) == writeReg &&
                    test::WriteValue(rig.state.writes) == value)
            << f.prefix << c << " " << value;
        Resolve(tally, writeReg, static_cast<uint16_t>(value), static_cast<uint16_t>(f.readBase + c - 1), t0,
                std::string(f.prefix) + std::to_string(c) + " := " + std::to_string(value));
    }

    void ModePanel() {
        SoakRig& rig = *rig_;
        const int c = Pick(1, 8);
        // Run state (STOP, RUN) or output 1 mode (HEAT, COOL, LIN).
        const bool runState = Pick(0, 1) == 0;
        const int v = runState ? Pick(1, 2) : Pick(1, 3);
        const char* names[2][3] = {{"HEAT", "COOL", "LIN"}, {"STOP", "RUN", ""}};
        const QString panel =
            QStringLiteral("%1%2").arg(QLatin1String(names[runState ? 1 : 0][v - 1])).arg(c);
        Tally& tally = tallies["mode panel"];
        ++tally.attempts;
        const int64_t t0 = rig.Now();
        rig.ClickModePanel(panel, (runState ? 100 : 300) + c * 10 + v);
        ASSERT_TRUE(rig.state.writes.Pending()) << panel.toStdString();
        const uint16_t writeReg = test::WriteReg(rig.state.writes);
        const uint16_t value = test::WriteValue(rig.state.writes);
        Resolve(tally, writeReg, value, static_cast<uint16_t>(writeReg + 0x3700), t0,
                panel.toStdString() + " := " + std::to_string(value));
    }

    void Unlock() {
        SoakRig& rig = *rig_;
        Tally& tally = tallies["unlock pair"];
        ++tally.attempts;
        const bool right = tally.attempts % 2 == 1;
        const int code = rig.simOptions.codes.levelCodes[0];
        const int typed = right ? code : (code + 1) % 10000;
        const int64_t t0 = rig.Now();
        rig.EnterUnlock(QStringLiteral("1%1").arg(typed, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(test::PasswordWrite(rig.state.writes) && test::PreWrite(rig.state.writes));
        if (!rig.RunFor(600 * kSecond, [&] {
                return !rig.state.writes.Pending() && !test::PasswordWrite(rig.state.writes);
            })) {
            ++tally.unresolved;
            ADD_FAILURE() << "unlock pair still pending after 600 s";
            return;
        }
        if (!rig.LastWrite(0x4642, 1, t0) || !rig.LastWrite(0x4643, static_cast<uint16_t>(typed), t0)) {
            Lost(tally, t0, "unlock pair ended without both writes going out");
            return;
        }
        // The pair sends the password block round once; it ends with the level codes read.
        const int64_t acked = rig.Now();
        rig.RunFor(600 * kSecond, [&] {
            return !rig.state.poll.bScanPassword || !rig.MatchedValuesSince(0x4643, acked).empty();
        });
        const auto seen = rig.MatchedValuesSince(0x4643, acked);
        const uint16_t expected = right ? 1 : 0;
        const std::string what = std::string("unlock with the ") + (right ? "right" : "wrong") + " code";
        if (rig.sim->Holding(0x4643) != expected) {
            Lost(tally, t0,
                 what + ": the controller's lock reads " + std::to_string(rig.sim->Holding(0x4643)));
        } else if (seen.empty()) {
            // The lock state is read once per pass of the block: missed, the dialog stays as it was.
            ReadMissed(tally, 0x4643, acked, what);
        } else if (seen.front() != expected) {
            Lost(tally, t0, what + ": the window reads " + std::to_string(seen.front()));
        } else {
            ++tally.done;
        }
    }

    void SettingsChange() {
        SoakRig& rig = *rig_;
        Tally& tally = tallies["settings change"];
        ++tally.attempts;
        const int target =
            currentWord_ == scenario_.settingsWord ? scenario_.otherWord : scenario_.settingsWord;
        const int64_t t0 = rig.Now();
        rig.ChangeCommSettings(target);
        ASSERT_TRUE(test::CommSetWrite(rig.state.writes));
        ASSERT_EQ(test::CommSetWord(rig.state.writes), target);
        const int acksBefore = rig.hooks->settingsAcknowledged;
        if (rig.RunFor(120 * kSecond, [&] { return !rig.state.link.bConnected; })) {
            if (rig.hooks->settingsAcknowledged != acksBefore + 1 || rig.sim->Settings().Word() != target) {
                Lost(tally, t0, "the link closed without the controller taking the new settings");
                return;
            }
        } else if (rig.sim->Settings().Word() == target) {
            // The controller took them, its acknowledgement was lost, and it no longer understands the
            // old line: the write goes out again and again, unanswered, until the operator steps in.
            ++tally.byHand;
            rig.PressConnect();
            rig.SetLinkBar(target);
        } else {
            ++tally.unresolved;
            ADD_FAILURE() << "settings write neither acknowledged nor taken in 120 s";
            return;
        }
        currentWord_ = target;
        rig.RunFor(2 * kSecond);
        rig.PressConnect();
        const long before = rig.Figures().accepted;
        if (!rig.state.link.bConnected ||
            !rig.RunFor(120 * kSecond, [&] { return rig.Figures().accepted >= before + 20; })) {
            Lost(tally, t0, "no polling on the new settings");
            return;
        }
        ++tally.done;
    }

    bool PatternsEqualController(std::string* first) const {
        const SoakRig& rig = *rig_;
        const PatternState& ps = rig.state.patterns;
        for (int p = 0; p < 8; ++p) {
            const uint16_t words[3] = {rig.sim->Holding(static_cast<uint16_t>(0x4668 + p)),
                                       rig.sim->Holding(static_cast<uint16_t>(0x4670 + p)),
                                       rig.sim->Holding(static_cast<uint16_t>(0x4678 + p))};
            if (ps.ProgMaxStep[p] != words[0] || ps.ProgExecCount[p] != words[1] ||
                ps.ProgLink[p] != words[2]) {
                *first = "pattern " + std::to_string(p) + " head";
                return false;
            }
            for (int s = 0; s < 8; ++s) {
                const int sv =
                    static_cast<int16_t>(rig.sim->Holding(static_cast<uint16_t>(0x2000 + 8 * p + s)));
                const int time = rig.sim->Holding(static_cast<uint16_t>(0x2080 + 8 * p + s));
                if (ps.ProgSV[p][s] != sv || ps.ProgTime[p][s] != time) {
                    *first = "pattern " + std::to_string(p) + " step " + std::to_string(s);
                    return false;
                }
            }
        }
        return true;
    }

    void ProgramRead() {
        SoakRig& rig = *rig_;
        Tally& tally = tallies["program read"];
        ++tally.attempts;
        const int64_t t0 = rig.Now();
        rig.ReadPatterns();
        if (!rig.RunFor(900 * kSecond, [&] { return !rig.state.poll.bProgramRead; })) {
            ++tally.unresolved;
            ADD_FAILURE() << "program read still running after 900 s";
            return;
        }
        std::string first;
        if (PatternsEqualController(&first))
            ++tally.done;
        else
            Lost(tally, t0, "the read set differs from the controller's at " + first);
    }

    void ProgramUpload() {
        SoakRig& rig = *rig_;
        Tally& tally = tallies["program upload"];
        ++tally.attempts;
        PatternState& ps = rig.state.patterns;
        for (int p = 0; p < 8; ++p) {
            ps.ProgMaxStep[p] = Pick(0, 7);
            ps.ProgExecCount[p] = Pick(0, 99);  // the editor's ranges: the upload refuses others
            ps.ProgLink[p] = Pick(0, 9);
            for (int s = 0; s < 8; ++s) {
                ps.ProgSV[p][s] = Pick(-1999, 9999);
                ps.ProgTime[p][s] = Pick(0, 959);
            }
        }
        const PatternState edited = ps;
        const std::size_t endsBefore = rig.hooks->uploadEnds.size();
        const qsizetype messagesBefore = rig.prompts.Messages().size();
        const int64_t t0 = rig.Now();
        rig.UploadPatterns();
        ASSERT_TRUE(test::ProgramUpload(rig.state.writes));
        if (!rig.RunFor(1800 * kSecond, [&] { return !test::ProgramUpload(rig.state.writes); })) {
            ++tally.unresolved;
            ADD_FAILURE() << "upload still running after 1800 s";
            return;
        }
        ASSERT_EQ(rig.hooks->uploadEnds.size(), endsBefore + 1);
        const UploadEnd how = rig.hooks->uploadEnds.back();
        const QStringList messages = rig.prompts.Messages().mid(messagesBefore);
        if (how != UploadEnd::Complete) {
            std::printf("  %s at %lld s: upload ended %s at word %d\n", scenario_.name,
                        static_cast<long long>(rig.Now() / kSecond),
                        how == UploadEnd::Failed ? "failed" : "refused", rig.state.writes.UploadWordsSent());
            if (messages.contains(QStringLiteral("写入设定失败 !")))
                ++tally.reported;
            else
                Lost(tally, t0, "an upload failed without telling the operator");
            return;
        }
        // Word for word in the controller's registers.
        rig.state.patterns = edited;
        std::string first;
        if (PatternsEqualController(&first))
            ++tally.done;
        else
            Lost(tally, t0, "the uploaded set differs from the edited one at " + first);
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    Scenario scenario_;
    int64_t seconds_;
    std::unique_ptr<SoakRig> rig_;
    std::mt19937 random_;
    int currentWord_;
};

void Soak::Report() const {
    const LineFigures& f = rig_->Figures();
    const krvsim::Counters& s = rig_->sim->Stats();
    auto property = [](const std::string& key, long value) {
        ::testing::Test::RecordProperty(key, std::to_string(value));
    };
    std::printf("\n%s: %lld virtual seconds\n", scenario_.name,
                static_cast<long long>(rig_->Now() / kSecond));
    std::printf("  %-44s %10ld\n", "transactions", f.transactions);
    std::printf("  %-44s %10ld\n", "replies accepted", f.accepted);
    std::printf("  %-44s %10ld\n", "replies refused (RTU silence included)", f.refused);
    std::printf("  %-44s %10ld\n", "ASCII time-outs", f.timedOut);
    std::printf("  %-44s %10ld\n", "requests abandoned by a disconnect", f.abandoned);
    const std::pair<const char*, uint64_t> faults[] = {
        {"drop", s.dropped},
        {"corrupt", s.corrupted},
        {"late", s.late},
        {"wrong-address", s.wrongAddress},
        {"noise", s.noise},
        {"split", s.split},
        {"exception", s.injectedExceptions},
    };
    long mismatched = 0;
    for (const auto& [cause, n] : f.mismatchedBy)
        mismatched += n;
    std::printf("  faults injected, by kind:\n");
    for (const auto& [name, n] : faults) {
        std::printf("    %-42s %10llu\n", name, static_cast<unsigned long long>(n));
        property(std::string("faults_") + name, static_cast<long>(n));
    }
    std::printf("  %-44s %10llu\n", "faults injected", static_cast<unsigned long long>(s.Faulted()));
    std::printf("  %-44s %10ld\n", "replies taken for another request", mismatched);
    for (const auto& [cause, n] : f.mismatchedBy)
        std::printf("    %-42s %10ld\n", ("after a " + cause + " reply").c_str(), n);
    std::printf("  %-44s %10ld\n", "  of them behind another one taken", f.mismatchedInAChain);
    std::printf("  %-44s %10ld\n", "  of them for an identical request", f.mismatchedSameRequest);
    std::printf("  %-44s %10ld\n", "  of them for or with a write", f.mismatchedWrites);
    std::printf("  %-44s %10ld\n", "requests put while one was awaited", f.putsWhileAwaiting);
    std::printf("  %-44s %10ld\n", "requests put outside the cycle", f.putsOutsideTheCycle);
    std::printf("  %-44s %10ld\n", "stalls (connected, nothing outstanding)", f.stalls);
    std::printf("  %-44s %10lld\n", "longest time between requests, ms",
                static_cast<long long>(f.longestQuietMs));
    // done counts, of its own, the writes whose value was not seen again because the one read of it
    // was missed ("missed") or because the pass had already gone past it ("passed").
    std::printf("  %-28s %6s %6s %7s %7s %7s %8s %5s %8s %7s %7s\n", "operator actions", "tries", "done",
                "missed", "passed", "refused", "reported", "lost", "lostOutOfStep", "pending", "byHand");
    long lost = 0;
    for (const auto& [name, t] : tallies) {
        std::printf("  %-28s %6ld %6ld %7ld %7ld %7ld %8ld %5ld %8ld %7ld %7ld\n", name.c_str(), t.attempts,
                    t.done, t.readMissed, t.notReread, t.refused, t.reported, t.lost, t.lostOutOfStep,
                    t.unresolved, t.byHand);
        lost += t.lost;
    }
    std::printf("  %-44s %10ld\n", "values lost", lost);
    std::printf("  %-44s %10ld\n", "connections that ended unasked", unexpectedDisconnects);
    std::fflush(stdout);
    property("transactions", f.transactions);
    property("accepted", f.accepted);
    property("refused", f.refused);
    property("timeouts", f.timedOut);
    property("faults_injected", static_cast<long>(s.Faulted()));
    property("replies_taken_for_another_request", mismatched);
    property("replies_taken_for_an_identical_request", f.mismatchedSameRequest);
    property("values_lost", lost);
}

class VirtualSoak : public ::testing::TestWithParam<Scenario> {};

TEST_P(VirtualSoak, PollKeepsGoingAndNothingIsLostUnseen) {
    const Scenario& scenario = GetParam();
    Soak soak(scenario, SoakSeconds());
    soak.Run();
    soak.Report();
    const LineFigures& f = soak.Rig().Figures();
    EXPECT_EQ(f.stalls, 0);
    EXPECT_EQ(f.putsWhileAwaiting, 0);
    EXPECT_EQ(f.putsOutsideTheCycle, 0);
    EXPECT_EQ(soak.unexpectedDisconnects, 0) << "a connection ended that the operator did not end";
    // Every fault kind was played, and every kind of operator action was tried.
    const krvsim::Counters& s = soak.Rig().sim->Stats();
    for (uint64_t n :
         {s.dropped, s.corrupted, s.late, s.wrongAddress, s.noise, s.split, s.injectedExceptions})
        EXPECT_GT(n, 0u);
    for (const char* kind : {"parameter entry", "parameter, refused register", "mode panel", "unlock pair",
                             "program read", "program upload", "settings change"})
        EXPECT_GT(soak.tallies[kind].attempts, 0) << kind;
    // A reply is taken for another request only when a fault put it out of step: one later than the
    // time-out and the quiet that follows, of the same shape as the answer then awaited.
    for (const auto& [cause, n] : f.mismatchedBy)
        EXPECT_TRUE(cause != "none" && cause != "unknown")
            << n << " replies taken for another request with no fault played on the one taken";
    for (const auto& [kind, t] : soak.tallies) {
        EXPECT_EQ(t.unresolved, 0) << kind;
        EXPECT_EQ(t.lost, t.lostOutOfStep) << kind;
    }
    // A program read confirms every block by a second read, so even a reply out of step cannot make it
    // end with a set the controller does not hold.
    EXPECT_EQ(soak.tallies["program read"].lost, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Framings, VirtualSoak,
    ::testing::Values(
        // Late by 2.5 s: past the 36-tick time-out, inside the second's pause that follows it.
        Scenario{"AsciiLateInThePause", 453, 693, 2500, 11},
        // Late by 3.5 s: past the time-out and the pause, so it arrives while a later request waits.
        Scenario{"AsciiLateBeyondThePause", 453, 693, 3500, 12}, Scenario{"Rtu", 327, 823, 2500, 13}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krv::test
