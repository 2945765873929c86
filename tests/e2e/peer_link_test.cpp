// The program's codec, link and poll schedule against a Modbus slave written by someone else: the
// pymodbus serial server (tests/e2e/peers/modbus_peer.py) on the far end of a socat pty pair, with
// QSerialPort on the near end, as the application wires them.
//
// What pymodbus does differently from a controller, and how these tests live with it:
// - A pseudo-terminal carries neither parity nor a 7-bit character, and pyserial refuses to set parity
//   on one (its second tcsetattr fails with EINVAL), so the peer always runs 8N1 or 8N2 at the baud
//   rate of the case. The program asks for the case's full line settings; the pty keeps the baud rate
//   and stop bits, refuses even parity and 7 data bits, and passes the bytes unchanged, so the ASCII
//   case with the controller's default 7E1 works as it would on a real line.
// - pymodbus maps request address n to entry n + 1 of its data block unless zero_mode is set; the
//   peer sets it.
// - pymodbus answers a register it does not hold with exception 02, where the controller would answer
//   anyway; the exception test relies on this.
// - pymodbus answers at once, with no 3.5-character gap: on a pty the program's RTU end-of-frame
//   detection by length is what is tested, not its silence time-out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/link_listener.h"
#include "link/poll_schedule.h"
#include "link/qt_serial_port.h"
#include "link/qt_window_timer.h"
#include "link/schedule_hooks.h"
#include "link/serial_link.h"
#include "model/pattern_words.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"

namespace krv::test {
namespace {

// The peer's record of one request addressed to it.
struct Served {
    char kind = '?';  // 'R' read, 'T' write arrived, 'W' write stored
    int reg = -1;
    int value = -1;  // count of a read, value of a stored write
    bool operator==(const Served&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Served& s) {
    return os << s.kind << " 0x" << std::hex << s.reg << std::dec << " " << s.value;
}

// What the slave holds before the test: a distinct word at every address of the blocks the program
// reads, so a read of the wrong register or a byte out of place shows. The firmware version is real.
uint16_t SeedWord(int reg) {
    if (reg == 0x47F1) return 0x0190;
    return static_cast<uint16_t>(reg * 0x9E37 + 0x1357);
}
constexpr std::pair<int, int> kSeededBlocks[] = {
    {0x1000, 0x1100}, {0x1990, 0x19A0}, {0x2000, 0x2100}, {0x4600, 0x4900}};

// socat's pty pair and the pymodbus server on one end of it; everything is killed on destruction.
class PeerLine {
public:
    struct Options {
        bool ascii = true;
        int baud = 9600;
        int stopBits = 1;
        int unit = 1;
        bool sparse = false;
        std::vector<int> missing;  // seeded-block registers the slave does not hold (sparse only)
    };

    ~PeerLine() {
        for (QProcess* p : {&peer_, &socat_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(3000);
        }
    }

    // Starts both processes; false with a reason when either does not come up within a few seconds.
    bool Start(const Options& o, std::string* why) {
        if (!dir_.isValid()) return Fail(why, "no temporary folder");
        const QString near = dir_.filePath(QStringLiteral("program"));
        const QString far = dir_.filePath(QStringLiteral("peer"));
        socat_.setProcessChannelMode(QProcess::MergedChannels);
        socat_.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                               QStringLiteral("pty,raw,echo=0,link=") + near,
                                               QStringLiteral("pty,raw,echo=0,link=") + far});
        if (!WaitForOutput(socat_, "starting data transfer loop", 5000))
            return Fail(why, "socat did not start: " + socat_.readAll().toStdString());
        programSide_ = QFileInfo(near).symLinkTarget();

        QFile seed(dir_.filePath(QStringLiteral("seed")));
        if (!seed.open(QIODevice::WriteOnly | QIODevice::Text))
            return Fail(why, "cannot write the seed file");
        QTextStream out(&seed);
        for (const auto& [from, to] : kSeededBlocks)
            for (int reg = from; reg < to; ++reg)
                if (std::find(o.missing.begin(), o.missing.end(), reg) == o.missing.end())
                    out << reg << ' ' << SeedWord(reg) << '\n';
        out.flush();
        seed.close();

        QStringList args = {Script(),
                            QStringLiteral("--port"),
                            far,
                            QStringLiteral("--framer"),
                            o.ascii ? QStringLiteral("ascii") : QStringLiteral("rtu"),
                            QStringLiteral("--baud"),
                            QString::number(o.baud),
                            QStringLiteral("--stopbits"),
                            QString::number(o.stopBits),
                            QStringLiteral("--unit"),
                            QString::number(o.unit),
                            QStringLiteral("--seed"),
                            seed.fileName(),
                            QStringLiteral("--log"),
                            LogPath()};
        if (o.sparse) args << QStringLiteral("--sparse");
        peer_.start(QStringLiteral("/usr/bin/python3"), args);
        if (!WaitForOutput(peer_, "READY", 10000))
            return Fail(why,
                        "the pymodbus peer did not start: " + peer_.readAllStandardError().toStdString());
        return true;
    }

    QString ProgramSide() const { return programSide_; }

    // Every request the peer has seen so far, in order.
    std::vector<Served> Log() const {
        std::vector<Served> out;
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
        while (!file.atEnd()) {
            const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
            if (parts.size() < 2 || parts[0].size() != 1) continue;
            Served s;
            s.kind = parts[0][0];
            s.reg = parts[1].toInt();
            if (parts.size() > 2) s.value = parts[2].toInt();
            out.push_back(s);
        }
        return out;
    }
    std::vector<Served> Log(char kind) const {
        std::vector<Served> out;
        for (const Served& s : Log())
            if (s.kind == kind) out.push_back(s);
        return out;
    }

private:
    static QString Script() {
        const QByteArray source = qgetenv("KRV_SOURCE_DIR");
        const std::filesystem::path root =
            source.isEmpty() ? std::filesystem::path(__FILE__).parent_path()
                             : std::filesystem::path(source.toStdString()) / "tests" / "e2e";
        return QString::fromStdString((root / "peers" / "modbus_peer.py").string());
    }
    QString LogPath() const { return dir_.filePath(QStringLiteral("requests.log")); }

    static bool WaitForOutput(QProcess& p, const char* marker, int timeoutMs) {
        if (!p.waitForStarted(timeoutMs)) return false;
        QByteArray seen;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (p.waitForReadyRead(100)) seen += p.readAllStandardOutput();
            if (seen.contains(marker)) return true;
            if (p.state() == QProcess::NotRunning) return false;
        }
        return false;
    }
    static bool Fail(std::string* why, const std::string& text) {
        *why = text;
        return false;
    }

    QTemporaryDir dir_;
    QProcess socat_;
    QProcess peer_;
    QString programSide_;
};

// Records the words of every read reply handed to a decoder, with the step it was read for.
class StepRecorder : public ScheduleHooks {
public:
    struct Reply {
        int step;
        std::array<uint16_t, 16> words;
    };
    explicit StepRecorder(const AppState& state) : s_(state) {}

    void DecodeLiveStatus() override { Record(); }
    void DecodePasswordStep() override { Record(); }
    void DecodeParameters() override { Record(); }
    void RefreshTune(int, uint16_t) override { Record(); }
    void DecodeProgReply(int) override { Record(); }
    void UploadProgress(int percent) override { progress.push_back(percent); }
    void UploadEnded(UploadEnd how) override { ends.push_back(how); }
    void CopyCommSettings(int) override { ++commSettingsCopied; }

    std::vector<Reply> replies;
    std::vector<int> progress;
    std::vector<UploadEnd> ends;
    int commSettingsCopied = 0;

private:
    void Record() { replies.push_back({s_.poll.iScanStep, s_.poll.RegValues}); }
    const AppState& s_;
};

// Every transaction the link ended, as the program saw it.
class TransactionRecorder : public LinkListener {
public:
    struct Txn {
        int function;
        int reg;
        int word;
        modbus::ReplyOutcome outcome;
    };
    void TransactionEnded(const EndedTransaction& t) override {
        txns.push_back({t.expected.function, t.expected.reg, t.expected.word, t.outcome});
    }
    std::vector<Txn> Writes() const {
        std::vector<Txn> out;
        for (const Txn& t : txns)
            if (t.function == 6) out.push_back(t);
        return out;
    }
    std::vector<Txn> txns;
};

// The slave's stored writes with a write repeated at once taken as one: a write whose answer did not
// come in time is sent again (writing one register twice leaves it as once).
std::vector<Served> OnceEach(const std::vector<Served>& stored) {
    std::vector<Served> out;
    for (const Served& s : stored)
        if (out.empty() || !(out.back() == s)) out.push_back(s);
    return out;
}

// A busy machine may answer later than the RTU time-out; the program then sends the write again. That
// is the only way a write may go twice: every transaction that got no answer (an echo or an exception)
// timed out or took the late answer to the one before it, and no write goes again once answered.
void ExpectResentOnlyAfterALateAnswer(const TransactionRecorder& rec) {
    using modbus::ReplyOutcome;
    const auto answered = [](const TransactionRecorder::Txn& t) {
        return t.outcome == ReplyOutcome::Accepted || t.outcome == ReplyOutcome::Exception;
    };
    for (std::size_t i = 0; i < rec.txns.size(); ++i) {
        const auto& t = rec.txns[i];
        if (answered(t) || t.outcome == ReplyOutcome::TimedOut) continue;
        EXPECT_TRUE(i > 0 && rec.txns[i - 1].outcome == ReplyOutcome::TimedOut)
            << "transaction " << i << " (function " << t.function << ", register 0x" << std::hex << t.reg
            << ") refused as " << modbus::OutcomeName(t.outcome) << " without a time-out before it";
    }
    const auto writes = rec.Writes();
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
        if (!answered(writes[i])) continue;
        const bool sameAgain = writes[i + 1].reg == writes[i].reg && writes[i + 1].word == writes[i].word;
        EXPECT_FALSE(sameAgain) << "register 0x" << std::hex << writes[i].reg
                                << " written again after its write was answered";
    }
}

// One line setting of the program, with the address it talks to.
struct LineCase {
    const char* name;
    bool ascii;
    int baudIndex;    // ComBaudrate
    int dataIndex;    // ComDataLen: 0 seven, 1 eight data bits
    int parityIndex;  // ComParity: 0 none, 1 even, 2 odd
    int stopIndex;    // ComStopBit: 0 one, 1 two
    int address;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

class PeerLink : public ::testing::TestWithParam<LineCase> {
protected:
    void Connect(PeerLine::Options options = {}) {
        const LineCase& c = GetParam();
        options.ascii = c.ascii;
        options.baud = kBauds[c.baudIndex];
        options.stopBits = c.stopIndex + 1;
        options.unit = c.address;
        std::string why;
        ASSERT_TRUE(peer_.Start(options, &why)) << why;

        PortAssignment ports;
        ports.present[1] = true;
        ports.paths[1] = peer_.ProgramSide();
        adapter_ = std::make_unique<QtSerialPortAdapter>(ports);
        timer1_ = std::make_unique<QtWindowTimer>(500, true);
        timer2_ = std::make_unique<QtWindowTimer>(1000, false);
        link_ = std::make_unique<SerialLink>(state_, *adapter_, main_, prompts_, *timer1_, *timer2_);
        schedule_ = std::make_unique<PollSchedule>(state_, *link_, main_, hooks_);
        link_->SetSchedule(schedule_.get());
        link_->SetHooks(&hooks_);
        link_->AddListener(&txns_);
        timer1_->onTimeout = [this] { link_->Timer1Timer(); };
        timer2_->onTimeout = [this] { link_->Timer2Timer(); };
        main_["ComBaudrate"].selected = c.baudIndex;
        main_["ComDataLen"].selected = c.dataIndex;
        main_["ComParity"].selected = c.parityIndex;
        main_["ComStopBit"].selected = c.stopIndex;
        main_["ComProtocol"].checked = c.ascii;
        main_["ComAddr"].spin = c.address;
        std::array<bool, 21> present{};
        present[1] = true;
        link_->FillPortList(present);

        link_->StartBtClick();
        ASSERT_TRUE(state_.link.bConnected) << prompts_.Messages().join(",").toStdString();
    }

    void TearDown() override {
        if (link_ && state_.link.bConnected) link_->Disconnect();
        link_.reset();  // before the peer goes, so the port is closed first
        adapter_.reset();
    }

    // Runs the event loop (the real port and timers) until done() or the time is up; a link that
    // ends on its own ends the wait too, with the reason in the test's output.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs) return false;
            if (!state_.link.bConnected) {
                ADD_FAILURE() << "the link closed: " << prompts_.Messages().join(",").toStdString() << " "
                              << adapter_->LastError().toStdString();
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Until the first pass is over: its calibration block read and the live block begun again.
    bool RunFirstPass() {
        return RunUntil([this] {
            bool calibSeen = false;
            for (const auto& r : hooks_.replies) {
                if (r.step == 60) calibSeen = true;
                if (calibSeen && r.step == 0) return true;
            }
            return false;
        });
    }

    // Queues a plain write and runs until the controller side has acknowledged it.
    bool Write(uint16_t reg, uint16_t value) {
        state_.writes.QueueWrite(WriteRequest::Plain(reg, value));
        return RunUntil([this] { return !state_.writes.Pending(); }, 5000);
    }

    PeerLine peer_;
    AppState state_;
    RecordFields main_;
    RecordPrompts prompts_;
    StepRecorder hooks_{state_};
    TransactionRecorder txns_;
    std::unique_ptr<QtSerialPortAdapter> adapter_;
    std::unique_ptr<QtWindowTimer> timer1_, timer2_;
    std::unique_ptr<SerialLink> link_;
    std::unique_ptr<PollSchedule> schedule_;
};

TEST_P(PeerLink, EveryReadOfTheFirstPassDecodesToTheWordsTheSlaveHolds) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(RunFirstPass()) << "replies decoded: " << hooks_.replies.size();

    EXPECT_EQ(main_.Text("Version"), "1.90");
    EXPECT_EQ(state_.link.iLinkHealth, 0);
    EXPECT_FALSE(main_.Text("ErrMessage").startsWith("Timeout")) << main_.Text("ErrMessage").toStdString();

    // The firmware version first, then the live block at the registers the controller keeps them in.
    const std::vector<Served> reads = peer_.Log('R');
    const std::vector<Served> opening = {{'R', 0x47F1, 1}, {'R', 0x4700, 8}, {'R', 0x4708, 8},
                                         {'R', 0x4770, 8}, {'R', 0x4778, 8}, {'R', 0x4630, 8},
                                         {'R', 0x481E, 1}, {'R', 0x4644, 1}, {'R', 0x47D8, 8}};
    ASSERT_GE(reads.size(), opening.size());
    EXPECT_EQ(std::vector<Served>(reads.begin(), reads.begin() + opening.size()), opening);

    // Steps 0..6, the parameters 12..47 and the calibration values 48..60, each reply decoded once,
    // in the order the slave served the reads (the version read, decoded apart, comes first).
    std::vector<int> steps;
    for (const auto& r : hooks_.replies)
        steps.push_back(r.step);
    std::vector<int> expected;
    for (int s = 0; s <= 60; ++s)
        if (s < 7 || s >= 12) expected.push_back(s);
    expected.push_back(0);
    ASSERT_GE(steps.size(), expected.size());
    steps.resize(expected.size());
    EXPECT_EQ(steps, expected);
    ASSERT_GE(reads.size(), hooks_.replies.size() + 1);
    for (std::size_t i = 0; i < hooks_.replies.size(); ++i) {
        const Served& read = reads[i + 1];
        for (int k = 0; k < read.value; ++k)
            EXPECT_EQ(hooks_.replies[i].words[static_cast<std::size_t>(k)], SeedWord(read.reg + k))
                << "step " << hooks_.replies[i].step << ", register 0x" << std::hex << read.reg + k;
    }
    EXPECT_TRUE(peer_.Log('T').empty());
}

TEST_P(PeerLink, PlainWritesArriveIntactAndAreReadBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(RunUntil([this] { return !hooks_.replies.empty(); }));

    // Set values of channels 1..3 (one of them negative), a run state, a set value in the writable
    // block, and a start pattern.
    const std::vector<std::pair<uint16_t, uint16_t>> writes = {{0x4708, 0x0000}, {0x4709, 0xFFFF},
                                                               {0x470A, 0x8000}, {0x10D8, 0x0001},
                                                               {0x1008, 65501},  {0x4620, 0x00FF}};
    std::vector<Served> stored;
    for (const auto& [reg, value] : writes) {
        ASSERT_TRUE(Write(reg, value)) << "write of 0x" << std::hex << reg << " not acknowledged";
        stored.push_back({'W', reg, value});
    }
    EXPECT_EQ(OnceEach(peer_.Log('W')), stored);

    // Each write went once, or again only when its answer was late; every one sent reached the slave.
    ExpectResentOnlyAfterALateAnswer(txns_);
    EXPECT_EQ(peer_.Log('T').size(), txns_.Writes().size());

    // The next read of the set values shows what the slave now holds.
    const std::size_t before = hooks_.replies.size();
    ASSERT_TRUE(RunUntil([&] {
        for (std::size_t i = before; i < hooks_.replies.size(); ++i)
            if (hooks_.replies[i].step == 1) return true;
        return false;
    }));
    for (std::size_t i = before; i < hooks_.replies.size(); ++i) {
        if (hooks_.replies[i].step != 1) continue;
        EXPECT_EQ(hooks_.replies[i].words[0], 0x0000);
        EXPECT_EQ(hooks_.replies[i].words[1], 0xFFFF);
        EXPECT_EQ(hooks_.replies[i].words[2], 0x8000);
        EXPECT_EQ(hooks_.replies[i].words[3], SeedWord(0x470B));
        break;
    }
}

TEST_P(PeerLink, AcknowledgedSettingsWriteClosesTheLink) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(RunUntil([this] { return !hooks_.replies.empty(); }));

    // Address 247, 8 data bits, 115200, odd parity, RTU, one stop bit.
    state_.writes.QueueWrite(WriteRequest::CommSettings(0x4820, 63339, -1));
    QElapsedTimer t;
    t.start();
    while (state_.link.bConnected && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(state_.link.bConnected);

    EXPECT_EQ(peer_.Log('W'), (std::vector<Served>{{'W', 0x4820, 63339}}));
    EXPECT_EQ(hooks_.commSettingsCopied, 1);
    EXPECT_FALSE(test::CommSetWrite(state_.writes));
    EXPECT_FALSE(adapter_->IsOpen());
    // The button and lamp are reset by the port-closed event that follows.
    t.restart();
    while (main_.Text("StartBt") != "通讯连接" && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(main_.Text("StartBt"), "通讯连接");
}

TEST_P(PeerLink, ProgramUploadWritesAll152WordsInOrder) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(RunUntil([this] { return !hooks_.replies.empty(); }));

    auto& p = state_.patterns;
    for (int i = 0; i < 8; ++i) {
        p.ProgMaxStep[i] = i;
        p.ProgExecCount[i] = 100 + i;
        p.ProgLink[i] = 8 - i;
        for (int s = 0; s < 8; ++s) {
            p.ProgSV[i][s] = (s % 2 == 0 ? -1 : 1) * (i * 100 + s * 7 + 1);  // tenths, some negative
            p.ProgTime[i][s] = 1000 + i * 8 + s;                             // minutes
        }
    }
    // The words as the controller expects them: the three lists, then per pattern its steps' set value
    // (16-bit two's complement) and time in turn.
    std::vector<Served> expected;
    auto add = [&](int value) {
        expected.push_back({'W', 0x4668 + static_cast<int>(expected.size()), value & 0xFFFF});
    };
    for (int v : p.ProgMaxStep)
        add(v);
    for (int v : p.ProgExecCount)
        add(v);
    for (int v : p.ProgLink)
        add(v);
    for (int pattern = 0; pattern < 8; ++pattern)
        for (int s = 0; s < 8; ++s) {
            add(p.ProgSV[pattern][s]);
            add(p.ProgTime[pattern][s]);
        }

    const auto uploadWords = TakeUploadWords(p);
    state_.writes.QueueWrite(WriteRequest::Upload(0x4668, {uploadWords.begin(), uploadWords.end()}));
    ASSERT_TRUE(RunUntil([this] { return !hooks_.ends.empty(); }, 20000))
        << peer_.Log('W').size() << " words";

    EXPECT_EQ(hooks_.ends, std::vector<UploadEnd>{UploadEnd::Complete});
    ASSERT_FALSE(hooks_.progress.empty());
    EXPECT_EQ(hooks_.progress.back(), 100);
    EXPECT_EQ(OnceEach(peer_.Log('W')), expected);
    ExpectResentOnlyAfterALateAnswer(txns_);
    EXPECT_EQ(peer_.Log('T').size(), txns_.Writes().size());
    EXPECT_FALSE(state_.writes.Pending());
    EXPECT_TRUE(state_.link.bConnected);
}

TEST_P(PeerLink, ARefusedWriteIsDroppedAndThePassRestartsWithTheParameters) {
    // The slave holds every register the program reads, but not the run state of channel 1.
    PeerLine::Options options;
    options.sparse = true;
    options.missing = {0x10D8};
    ASSERT_NO_FATAL_FAILURE(Connect(options));
    ASSERT_TRUE(RunFirstPass());
    const std::size_t before = peer_.Log().size();

    state_.writes.QueueWrite(WriteRequest::Plain(0x10D8, 1));
    ASSERT_TRUE(RunUntil([this] { return !state_.writes.Pending(); }, 5000));
    // The pass restarts at step 0 and takes in the parameter block again.
    ASSERT_TRUE(RunUntil([&] {
        const std::vector<Served> log = peer_.Log();
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i] == Served{'R', 0x47D8, 8}) return true;
        return false;
    }));

    const std::vector<Served> log = peer_.Log();
    std::vector<Served> after(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    // Sent once (again only when its answer was late), then the pass begins anew.
    const auto tried = std::find(after.rbegin(), after.rend(), Served{'T', 0x10D8, -1});
    ASSERT_NE(tried, after.rend());
    ASSERT_NE(tried, after.rbegin());
    EXPECT_EQ(*(tried - 1), (Served{'R', 0x4700, 8}));
    ExpectResentOnlyAfterALateAnswer(txns_);
    const auto sent = std::count_if(txns_.txns.begin(), txns_.txns.end(),
                                    [](const auto& t) { return t.function == 6 && t.reg == 0x10D8; });
    EXPECT_EQ(std::count(after.begin(), after.end(), Served{'T', 0x10D8, -1}), sent);
    EXPECT_EQ(txns_.Writes().back().outcome, modbus::ReplyOutcome::Exception);
    EXPECT_TRUE(peer_.Log('W').empty());
    EXPECT_TRUE(state_.link.bConnected);
}

INSTANTIATE_TEST_SUITE_P(Lines, PeerLink,
                         ::testing::Values(LineCase{"Ascii9600_8N1", true, 2, 1, 0, 0, 1},
                                           LineCase{"Ascii38400_7E1_Address17", true, 4, 0, 1, 0, 17},
                                           LineCase{"Ascii115200_8N2", true, 6, 1, 0, 1, 1},
                                           LineCase{"Rtu9600_8N1", false, 2, 1, 0, 0, 1},
                                           LineCase{"Rtu38400_8E1", false, 4, 1, 1, 0, 1},
                                           LineCase{"Rtu115200_8O1_Address247", false, 6, 1, 2, 0, 247}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace krv::test
