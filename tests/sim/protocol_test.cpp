// What the controller answers, refuses and ignores, as a master sees it.
#include <gtest/gtest.h>

#include "sim/comm_settings.h"
#include "sim_bench.h"

namespace {

using simtest::Bench;
using simtest::ReadAdu;
using simtest::WriteAdu;

// Takes ints so that bytes above 0x7F, such as 0x83, can be listed without a narrowing error where
// char is signed.
std::string Adu(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// An exception reply is three bytes: the address, the function with 0x80 added, and the code. A
// refused read (03) thus answers 0x83 and a refused write (06) 0x86.
TEST(Protocol, ExceptionsNameWhatIsWrong) {
    struct Case {
        const char* name;
        std::string request;
        int function;
        int code;
    };
    const Case cases[] = {
        {"read of a gap in the map", ReadAdu(1, 0x4813, 1), 0x83, 2},
        {"read of a write base", ReadAdu(1, 0x1008, 1), 0x83, 2},
        {"read that runs into a gap", ReadAdu(1, 0x47F0, 2), 0x83, 2},
        {"read of the interleaved program block", ReadAdu(1, 0x4680, 1), 0x83, 2},
        {"read of no registers", ReadAdu(1, 0x4700, 0), 0x83, 3},
        {"read of 126 registers", ReadAdu(1, 0x4700, 126), 0x83, 3},
        {"write to a read block", WriteAdu(1, 0x4708, 500), 0x86, 2},
        {"write to the access level", WriteAdu(1, 0x4644, 0), 0x86, 2},
        {"set value above the input range", WriteAdu(1, 0x1008, 20000), 0x86, 3},
        {"run state 7", WriteAdu(1, 0x10D8, 7), 0x86, 3},
        {"input type 15", WriteAdu(1, 0x10A0, 15), 0x86, 3},
        {"temperature unit 2", WriteAdu(1, 0x10F0, 2), 0x86, 3},
        {"settings word with address 0", WriteAdu(1, 0x4820, 0x00C5), 0x86, 3},
        {"settings word RTU with 7 data bits", WriteAdu(1, 0x4820, 0x01C7), 0x86, 3},
        {"function 04", Adu({1, 0x04, 0x47, 0x00, 0x00, 0x01}), 0x84, 1},
    };
    for (const auto& c : cases) {
        Bench bench;
        const auto reply = bench.Ask(c.request);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(*reply, Adu({1, c.function, c.code})) << c.name;
    }
}

TEST(Protocol, WritesAreReadBackInTheirReadBlocks) {
    struct Case {
        uint16_t write;
        uint16_t value;
        uint16_t read;
    };
    // The program block interleaves set values and times for writing, while reading has a separate
    // block for each. The set value of pattern 1 step 1 is written at 0x4680 + 16 * 1 + 2 * 1 =
    // 0x4692 and read at 0x2000 + 8 * 1 + 1 = 0x2009.
    const Case cases[] = {
        {0x100A, 555, 0x470A},     // set value of channel 3
        {0x1028, 150, 0x4728},     // proportional band
        {0x103F, 99, 0x473F},      // derivative time of channel 8
        {0x1021, 0xFFF1, 0x4721},  // a negative input offset, two's complement
        {0x1991, 30, 0x4891},      // alarm delay: read 0x4890, written 0x1990
        {0x4882, 800, 0x4882},     // output upper limit, written in its own block
        {0x4623, 5, 0x4623},       // start pattern
        {0x1999, 7, 0x1999},       // event setting
        {0x10F0, 0, 0x10F0},       // temperature unit
        {0x10F6, 0x05, 0x47F6},    // switch-off mask
        {0x4668, 3, 0x4668},       // last step of pattern 0
        {0x467F, 9, 0x467F},       // link of pattern 7
        {0x4680, 0xFFF6, 0x2000},  // set value of pattern 0 step 0
        {0x4681, 30, 0x2080},      // its time
        {0x4692, 1234, 0x2009},    // set value of pattern 1 step 1
        {0x46FF, 90, 0x20BF},      // time of pattern 7 step 7
    };
    for (const auto& c : cases) {
        // A new controller for each case, so no earlier write can supply the value read back.
        Bench bench;
        ASSERT_EQ(bench.Write(c.write, c.value), 0) << std::hex << c.write;
        EXPECT_EQ(bench.Read1(c.read), c.value) << std::hex << c.write;
    }
}

TEST(Protocol, ReadsUpTo125Registers) {
    Bench bench;
    // 125 is the largest count accepted: its 250 data bytes still fit the one-byte length in the
    // reply.
    const auto words = bench.Read(0x4700, 125);
    ASSERT_EQ(words.size(), 125u);
    EXPECT_EQ(words[0x28], 300);  // 0x4728: proportional band of channel 1, 30.0
}

TEST(Protocol, StaysSilentForOtherAddressesAndBadChecks) {
    Bench ascii;
    EXPECT_FALSE(ascii.Ask(ReadAdu(2, 0x47F1, 1)));
    EXPECT_EQ(ascii.sim.Stats().otherAddress, 1u);
    // The bytes 01 03 47 F1 00 01 add up to 0x13D, so the right LRC is 0xC3; C4 is one too high.
    EXPECT_TRUE(ascii.SendRaw(":010347F10001C4\r\n").empty());
    EXPECT_EQ(ascii.sim.Stats().badChecksum, 1u);
    EXPECT_EQ(ascii.sim.Stats().answered, 0u);

    krvsim::Options options = simtest::TestOptions();
    // Clearing 0x80 selects 8 data bits. RTU with 7 is not a valid setting: 0x01C7 is among the
    // refused words in the exception cases.
    options.settingsWord = krvsim::CommSettings(453).WithRtu(true).Word() & ~0x80;  // 8E1 RTU
    Bench rtu(options);
    std::string request = krvsim::EncodeRtu(ReadAdu(1, 0x47F1, 1));
    // Byte 6 is the first CRC byte, after the six bytes of the ADU, so the request itself stays
    // intact and just the check fails.
    request[6] = static_cast<char>(request[6] ^ 0x40);
    EXPECT_TRUE(rtu.SendRaw(request).empty());
    EXPECT_EQ(rtu.sim.Stats().badChecksum, 1u);
    EXPECT_EQ(rtu.Read1(0x47F1), 0x0190);
}

TEST(Protocol, BroadcastWriteIsCarriedOutWithoutReply) {
    Bench bench;
    // SendRaw is used because Write would send to the controller's own address and treat silence
    // as a failure. The read-back then shows that the value arrived.
    EXPECT_TRUE(bench.SendRaw(bench.Frame(WriteAdu(0, 0x1028, 123))).empty());
    EXPECT_EQ(bench.Read1(0x4728), 123);
    EXPECT_EQ(bench.sim.Stats().broadcasts, 1u);
}

TEST(Protocol, SettingsWordIsAcknowledgedWithTheOldSettingsThenTheNewApply) {
    Bench bench;  // address 1, ASCII
    const uint16_t word = krvsim::CommSettings::Compose(5, 8, 19200, krvsim::Parity::None, true, 1);
    // Framing is chosen by hand in this test, because Frame and Ask follow the controller's
    // current settings and those change during the exchange. The acknowledgement must still come
    // from address 1 in ASCII, echoing the request.
    const std::string request = WriteAdu(1, 0x4820, word);
    const std::string ack = bench.SendRaw(krvsim::EncodeAscii(request));
    EXPECT_EQ(simtest::DecodeReply(ack, false).value_or(""), request);

    EXPECT_EQ(bench.sim.Settings().Word(), word);
    // The old address in the old framing now meets silence, and address 5 in RTU gets the answer.
    EXPECT_TRUE(bench.SendRaw(krvsim::EncodeAscii(ReadAdu(1, 0x47F1, 1))).empty());
    const auto reply = simtest::DecodeReply(bench.SendRaw(krvsim::EncodeRtu(ReadAdu(5, 0x4820, 1))), true);
    ASSERT_TRUE(reply);
    EXPECT_EQ(simtest::WordAt(*reply, 3), word);
}

TEST(Protocol, SilentWhileTheFarEndsLineDiffers) {
    Bench bench;  // 38400, 7E1
    const std::string request = ReadAdu(1, 0x47F1, 1);
    krvsim::PeerLine line;  // a pseudo-terminal reports only baud rate and stop bits
    line.baud = 9600;
    bench.sim.SetPeerLine(line);
    EXPECT_FALSE(bench.Ask(request));
    line.baud = 38400;
    line.stopBits = 2;
    bench.sim.SetPeerLine(line);
    EXPECT_FALSE(bench.Ask(request));
    line.stopBits = 1;
    bench.sim.SetPeerLine(line);
    EXPECT_TRUE(bench.Ask(request));
    // A port that knows its framing is held to it as well.
    line.framingKnown = true;
    line.dataBits = 8;
    line.parity = krvsim::Parity::None;
    bench.sim.SetPeerLine(line);
    EXPECT_FALSE(bench.Ask(request));
    line.dataBits = 7;
    line.parity = krvsim::Parity::Even;
    bench.sim.SetPeerLine(line);
    EXPECT_TRUE(bench.Ask(request));
    // The three silent requests were those at 9600 baud, with two stop bits, and with 8N framing
    // once the framing was known. The two answered ones add nothing to the count.
    EXPECT_EQ(bench.sim.Stats().lineMismatch, 3u);
}

TEST(Protocol, ChangeIndicatorReadsOneOnlyOnce) {
    Bench bench;
    // This read fixes the starting value 0. After SetHolding puts in 1, a read returns it and
    // clears it, so the next one gives 0 again.
    EXPECT_EQ(bench.Read1(0x481E), 0);
    bench.sim.SetHolding(0x481E, 1);
    EXPECT_EQ(bench.Read1(0x481E), 1);
    EXPECT_EQ(bench.Read1(0x481E), 0);
}

}  // namespace
