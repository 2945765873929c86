// Each line fault, seen to take effect on what reaches the master.
#include <gtest/gtest.h>

#include "sim/comm_settings.h"
#include "sim_bench.h"

namespace {

using simtest::Bench;
using simtest::DecodeReply;
using simtest::ReadAdu;

// The bare request and its undisturbed reply, without check or framing, which the encoders add.
// The reply reads as address 1, function 3, 2 data bytes and the value 0x0190.
const std::string kRequest = ReadAdu(1, 0x47F1, 1);
const std::string kClean = std::string("\x01\x03\x02\x01\x90", 5);

// Starts from the bench's options and lets set change only the faults. As set is a plain function
// pointer, the lambdas passed in cannot capture anything. With rtu the line becomes address 1, 8
// data bits, no parity.
krvsim::Options WithFaults(void (*set)(krvsim::FaultOptions&), bool rtu = false) {
    krvsim::Options options = simtest::TestOptions();
    set(options.faults);
    if (rtu) options.settingsWord = krvsim::CommSettings::Compose(1, 8, 38400, krvsim::Parity::None, true, 1);
    return options;
}

TEST(Faults, DropLeavesTheRequestUnanswered) {
    // A rate of 1.0 turns chance into certainty, so one request is enough and the seed does not
    // matter.
    Bench bench(WithFaults([](krvsim::FaultOptions& f) { f.dropRate = 1.0; }));
    EXPECT_TRUE(bench.SendRaw(bench.Frame(kRequest)).empty());
    EXPECT_EQ(bench.sim.Stats().dropped, 1u);
    EXPECT_EQ(bench.sim.Stats().answered, 0u);
}

TEST(Faults, CorruptionBreaksTheCheckInBothFramings) {
    for (bool rtu : {false, true}) {
        Bench bench(WithFaults([](krvsim::FaultOptions& f) { f.corruptRate = 1.0; }, rtu));
        const std::string wire = bench.SendRaw(bench.Frame(kRequest));
        const std::string clean = rtu ? krvsim::EncodeRtu(kClean) : krvsim::EncodeAscii(kClean);
        // Corruption changes content but not length, so a master cannot notice it by counting
        // bytes; the check has to reveal it.
        ASSERT_EQ(wire.size(), clean.size()) << rtu;
        EXPECT_NE(wire, clean);
        EXPECT_FALSE(DecodeReply(wire, rtu)) << rtu;
        EXPECT_EQ(bench.sim.Stats().corrupted, 1u);
    }
}

TEST(Faults, WrongAddressComesWithACorrectCheck) {
    Bench bench(WithFaults([](krvsim::FaultOptions& f) { f.wrongAddressRate = 1.0; }));
    const auto reply = DecodeReply(bench.SendRaw(bench.Frame(kRequest)), false);
    ASSERT_TRUE(reply);
    // The reply decodes, so its check was made over the changed address. A master can notice this
    // fault only by comparing the address, 2 here instead of 1.
    EXPECT_EQ((*reply)[0], 2);
    EXPECT_EQ(reply->substr(1), kClean.substr(1));
}

TEST(Faults, LateReplyFallsDueLater) {
    krvsim::Options options = WithFaults([](krvsim::FaultOptions& f) {
        f.lateMs = 300;
        f.lateRate = 1.0;
    });
    // Used without the bench so that the test sets the clock itself, in milliseconds. The reply is
    // not due at 299 and is due at 300.
    krvsim::Controller sim(options, 0);
    sim.Receive(krvsim::EncodeAscii(kRequest), 0);
    EXPECT_TRUE(sim.TakeDue(299).empty());
    EXPECT_EQ(sim.NextEventMs().value_or(0), 300);
    const auto due = sim.TakeDue(300);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].bytes, krvsim::EncodeAscii(kClean));
    EXPECT_EQ(sim.Stats().late, 1u);
}

// The late register: only the replies to requests that touch it are late, and only the first N.
TEST(Faults, LateRegisterDelaysItsRepliesOnlyAsOftenAsAsked) {
    krvsim::Options options = WithFaults([](krvsim::FaultOptions& f) {
        f.lateMs = 300;
        f.lateRegister = 0x4703;
        f.lateTimes = 2;
    });
    krvsim::Controller sim(options, 0);
    // Returns how long after the request its reply falls due. Taking everything up to at + 1000
    // empties the queue, so the next call sees its own reply; that is why the calls below are 1000
    // ms apart. With no reply pending the result is negative.
    const auto dueAfter = [&sim](const std::string& request, int64_t at) {
        sim.Receive(krvsim::EncodeAscii(request), at);
        const int64_t due = sim.NextEventMs().value_or(-1) - at;
        sim.TakeDue(at + 1000);
        return due;
    };
    // This reply is on time and does not use up one of the two late ones.
    EXPECT_EQ(dueAfter(ReadAdu(1, 0x47F1, 1), 0), 0) << "another register";
    // Eight registers from 0x4700 reach 0x4707 and so include 0x4703.
    EXPECT_EQ(dueAfter(ReadAdu(1, 0x4700, 8), 1000), 300) << "a block covering it";
    EXPECT_EQ(dueAfter(ReadAdu(1, 0x4703, 1), 2000), 300);
    EXPECT_EQ(dueAfter(ReadAdu(1, 0x4700, 8), 3000), 0) << "two late replies were asked for";
    EXPECT_EQ(sim.Stats().late, 2u);
}

TEST(Faults, NoiseArrivesAheadOfTheReply) {
    for (bool rtu : {false, true}) {
        Bench bench(WithFaults([](krvsim::FaultOptions& f) { f.noiseRate = 1.0; }, rtu));
        const std::string wire = bench.SendRaw(bench.Frame(kRequest));
        const std::string clean = rtu ? krvsim::EncodeRtu(kClean) : krvsim::EncodeAscii(kClean);
        ASSERT_GT(wire.size(), clean.size());
        // Noise adds one to four bytes in front and leaves the reply itself whole, which the
        // comparison of the tail shows.
        EXPECT_LE(wire.size(), clean.size() + 4);
        EXPECT_EQ(wire.substr(wire.size() - clean.size()), clean);
        EXPECT_FALSE(DecodeReply(wire, rtu));
        EXPECT_EQ(bench.sim.Stats().noise, 1u);
    }
}

TEST(Faults, ChosenRegisterIsAnsweredWithAnException) {
    Bench bench(WithFaults([](krvsim::FaultOptions& f) { f.exceptionRegister = 0x4703; }));
    EXPECT_EQ(bench.ReadException(0x4700, 8), 4);
    // This block starts at 0x4708, past the chosen register, so it is answered normally and the
    // count below stays at 2: one read and one write.
    EXPECT_EQ(bench.ReadException(0x4708, 8), 0);
    EXPECT_EQ(bench.Write(0x4703, 1), 4);
    EXPECT_EQ(bench.sim.Stats().injectedExceptions, 2u);
}

TEST(Faults, SplitReplyComesInPiecesWithPauses) {
    krvsim::Options options = WithFaults([](krvsim::FaultOptions& f) {
        f.splitRate = 1.0;
        f.splitGapMs = 20;
    });
    krvsim::Controller sim(options, 0);
    sim.Receive(krvsim::EncodeAscii(kRequest), 0);
    // Three pieces at most, 20 ms apart, fall due at 0, 20 and 40, so 100 collects the whole
    // reply. Joined in order, they must give back the undisturbed bytes.
    const auto pieces = sim.TakeDue(100);
    ASSERT_GE(pieces.size(), 2u);
    ASSERT_LE(pieces.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_FALSE(pieces[i].bytes.empty());
        EXPECT_EQ(pieces[i].dueMs, static_cast<int64_t>(20 * i));
        joined += pieces[i].bytes;
    }
    EXPECT_EQ(joined, krvsim::EncodeAscii(kClean));
}

TEST(Faults, PacingSendsAtLineSpeedAfterTheRequestCouldHaveArrived) {
    krvsim::Options options = simtest::TestOptions();
    options.settingsWord = krvsim::CommSettings::Compose(1, 7, 9600, krvsim::Parity::Even, false, 1);
    options.pace = true;
    options.turnaroundMs = 5;
    krvsim::Controller sim(options, 0);
    // 17 request characters of 10 bits at 9600 baud take 17.7 ms; the reply's 15 characters 15.6 ms.
    sim.Receive(krvsim::EncodeAscii(kRequest), 0);
    // 17.7 ms of request, 5 ms of turnaround and 1.04 ms for the first reply character make 23.75,
    // so on this whole-millisecond clock it is out at 24 and not at 23.
    EXPECT_TRUE(sim.TakeDue(23).empty());
    const auto first = sim.TakeDue(24);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bytes, ":");
    // One character a little over a millisecond: each leaves in its own millisecond.
    std::string rest;
    size_t pieces = 0;
    for (auto& e : sim.TakeDue(38)) {
        rest += e.bytes;
        ++pieces;
    }
    // The fourteenth character is complete at 37.3 ms and the fifteenth at 38.3. By 38 the
    // characters 2 to 14 have left, which is 13, and the last one follows at 39.
    EXPECT_EQ(pieces, 13u);
    const auto last = sim.TakeDue(39);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(":" + rest + last[0].bytes, krvsim::EncodeAscii(kClean));
}

TEST(Faults, SameSeedPlaysTheSameFaults) {
    // Builds a new bench for each run, so the random sequence starts again from the seed, and
    // records which of 48 requests got a usable answer.
    auto pattern = [](uint64_t seed) {
        krvsim::Options options = WithFaults([](krvsim::FaultOptions& f) {
            f.dropRate = 0.5;
            f.corruptRate = 0.3;
        });
        options.seed = seed;
        Bench bench(options);
        std::string seen;
        for (int i = 0; i < 48; ++i)
            seen.push_back(bench.Ask(kRequest) ? 'y' : 'n');
        return seen;
    };
    const std::string first = pattern(7);
    EXPECT_EQ(first, pattern(7));
    EXPECT_NE(first, pattern(8));
    // The pattern must hold both answers and failures; one made of a single letter would repeat
    // under the same seed without proving anything.
    EXPECT_NE(first.find('y'), std::string::npos);
    EXPECT_NE(first.find('n'), std::string::npos);
}

}  // namespace

// On krvsim's clock of microseconds each reply byte leaves the moment the line has carried it (or the
// whole reply when its last byte has), and an RTU reply starts only after the 3.5 characters of silence
// that end the request, as on a real controller. A master timed against this cannot beat the line.
TEST(Faults, OnAFineClockBytesLeaveOnTimeAndRtuWaitsTheSilence) {
    for (bool rtu : {false, true}) {
        for (krvsim::Delivery delivery : {krvsim::Delivery::Byte, krvsim::Delivery::Whole}) {
            const bool whole = delivery == krvsim::Delivery::Whole;
            krvsim::Options options = simtest::TestOptions();
            options.settingsWord =
                krvsim::CommSettings::Compose(1, rtu ? 8 : 7, 38400, krvsim::Parity::Even, rtu, 1);
            options.pace = true;
            options.turnaroundMs = 5;
            options.delivery = delivery;
            krvsim::Controller sim(options, 0);
            // A character is a start bit, 7 or 8 data bits, a parity bit and a stop bit: 10 bits
            // or 0.260 ms in ASCII, 11 bits or 0.286 ms in RTU.
            const double charMs = (rtu ? 11 : 10) * 1000.0 / 38400;
            const std::string request = rtu ? krvsim::EncodeRtu(kRequest) : krvsim::EncodeAscii(kRequest);
            const std::string reply = rtu ? krvsim::EncodeRtu(kClean) : krvsim::EncodeAscii(kClean);
            // Arrival at a quarter of a millisecond makes rounding to whole milliseconds show up
            // in the times below.
            sim.Receive(request, 0.25);
            // When the first reply byte has been carried. In ASCII: 0.25 + 17 characters (4.427) +
            // 5 + 0.260 = 9.94 ms. In RTU: 0.25 + 8 characters (2.292) + 3.5 of silence (1.003) +
            // 5 + 0.286 = 8.83 ms.
            const double first =
                0.25 + static_cast<double>(request.size()) * charMs + (rtu ? 3.5 * charMs : 0.0) + 5 + charMs;
            const double last = first + static_cast<double>(reply.size() - 1) * charMs;
            const double expectedNext = whole ? last : first;
            SCOPED_TRACE(std::string(rtu ? "RTU" : "ASCII") + (whole ? ", whole" : ", byte by byte"));
            ASSERT_TRUE(sim.NextEventAtMs().has_value());
            EXPECT_NEAR(*sim.NextEventAtMs(), expectedNext, 1e-6);
            // One microsecond early, nothing may be handed out yet.
            EXPECT_TRUE(sim.TakeDue(expectedNext - 0.001).empty());
            // Taken long after the end, yet each piece still carries its own due time, which the
            // loop below compares byte by byte.
            const auto due = sim.TakeDue(last + 1000);
            if (whole) {
                ASSERT_EQ(due.size(), 1u);
                EXPECT_EQ(due[0].bytes, reply);
                continue;
            }
            ASSERT_EQ(due.size(), reply.size());
            for (size_t i = 0; i < due.size(); ++i) {
                EXPECT_EQ(due[i].bytes, reply.substr(i, 1)) << "byte " << i;
                EXPECT_NEAR(due[i].dueAtMs, first + static_cast<double>(i) * charMs, 1e-6) << "byte " << i;
            }
        }
    }
}
