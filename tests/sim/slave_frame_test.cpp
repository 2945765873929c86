// The controller's own framing: wire forms against known request vectors, and the cutting of the
// byte stream into requests.
#include <gtest/gtest.h>

#include "sim/request_assembler.h"
#include "sim/slave_frame.h"
#include "sim_bench.h"

namespace {

using krvsim::RequestAssembler;

// Taking ints lets a table list bytes above 0x7F without a narrowing error, and appending them one
// at a time keeps the 0x00 bytes, at which a string built from a plain literal would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// One request in three forms: adu carries no check, ascii adds colon, hex digits, LRC and CR LF,
// rtu adds two CRC bytes. The LRC is the two's complement of the byte sum: 01+03+47+00+00+08 =
// 0x53, so AD.
struct Vector {
    std::string adu;
    std::string ascii;
    std::string rtu;
};

TEST(SlaveFrame, KnownRequestsEncodeToTheirWireForms) {
    const Vector vectors[] = {
        {Bytes({0x01, 0x03, 0x47, 0x00, 0x00, 0x08}), ":010347000008AD\r\n",
         Bytes({0x01, 0x03, 0x47, 0x00, 0x00, 0x08, 0x50, 0xB8})},
        {Bytes({0x01, 0x03, 0x47, 0xF1, 0x00, 0x01}), ":010347F10001C3\r\n",
         Bytes({0x01, 0x03, 0x47, 0xF1, 0x00, 0x01, 0xC1, 0x4D})},
        {Bytes({0x01, 0x06, 0x48, 0x20, 0x01, 0xC5}), ":0106482001C5CB\r\n",
         Bytes({0x01, 0x06, 0x48, 0x20, 0x01, 0xC5, 0x5E, 0x63})},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(krvsim::EncodeAscii(v.adu), v.ascii);
        EXPECT_EQ(krvsim::EncodeRtu(v.adu), v.rtu) << v.ascii;
    }
}

TEST(SlaveFrame, ControllerAnswersAKnownAsciiRequest) {
    simtest::Bench bench;
    // The answer carries two data bytes, 0x0190 = 400, and its LRC follows from 01+03+02+01+90 =
    // 0x97, giving 69.
    EXPECT_EQ(bench.SendRaw(":010347F10001C3\r\n"), ":010302019069\r\n");
}

struct RtuCase {
    const char* name;
    std::string bytes;
    std::vector<bool> frames;  // check result of each frame cut from one chunk
};

TEST(RequestAssembler, RtuFramesEndByTheirLength) {
    const std::string read = krvsim::EncodeRtu(simtest::ReadAdu(1, 0x4700, 8));
    const std::string write = krvsim::EncodeRtu(simtest::WriteAdu(1, 0x1008, 500));
    std::string badCrc = read;
    // Flipping one bit of the CRC leaves the length as it was, so the frame must still be cut,
    // only with its check failed.
    badCrc.back() = static_cast<char>(badCrc.back() ^ 0x01);
    const RtuCase cases[] = {
        {"one read", read, {true}},
        {"read and write back to back", read + write, {true, true}},
        {"a bad CRC", badCrc, {false}},
        {"a read with its first bytes", read + read.substr(0, 3), {true}},
    };
    for (const auto& c : cases) {
        RequestAssembler assembler;
        assembler.SetMode(true, 0.26);
        // One chunk at one instant, with no Poll after it: length alone must end these frames, and
        // three left-over bytes yield none yet.
        const auto frames = assembler.Feed(c.bytes, 0);
        // This must stop the test on a mismatch, since the loop below indexes c.frames by the
        // number of frames cut.
        ASSERT_EQ(frames.size(), c.frames.size()) << c.name;
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].checkOk, c.frames[i]) << c.name;
    }
}

TEST(RequestAssembler, RtuSilenceEndsAnUnknownFunctionAndSeparatesFrames) {
    RequestAssembler assembler;
    // The argument is milliseconds per character: 11 bits at 9600 baud take 1.146 ms, and 3.5 of
    // them 4.01 ms.
    assembler.SetMode(true, 1000.0 * 11 / 9600);  // 3.5 characters: just over 4 ms
    const std::string unknown = krvsim::EncodeRtu(Bytes({0x01, 0x04, 0x47, 0x00, 0x00, 0x01}));
    EXPECT_TRUE(assembler.Feed(unknown, 100).empty());
    EXPECT_TRUE(assembler.Poll(103).empty());
    // 100 + 4.01 is rounded up to the whole millisecond 105.
    ASSERT_EQ(assembler.SilenceDeadline().value_or(0), 105);
    const auto frames = assembler.Poll(105);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].checkOk);
    EXPECT_EQ(frames[0].adu[1], 0x04);

    // Pieces of one request within the silence belong together; a start after it begins anew.
    const std::string read = krvsim::EncodeRtu(simtest::ReadAdu(1, 0x4700, 8));
    EXPECT_TRUE(assembler.Feed(read.substr(0, 3), 200).empty());
    // Silence after 3 bytes: they were a frame of their own, and a broken one.
    const auto broken = assembler.Feed(read.substr(0, 2), 210);
    // The 10 ms gap exceeds the silence, so Feed itself hands out the old piece before it starts
    // collecting the new one.
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_FALSE(broken[0].checkOk);
    const auto rest = assembler.Feed(read.substr(2), 211);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_TRUE(rest[0].checkOk);
    // A frame keeps the time of the chunk that began it, not of the one that completed it at 211.
    EXPECT_EQ(rest[0].firstByteMs, 210);
}

TEST(RequestAssembler, AsciiFramesRunFromColonToCrLf) {
    struct AsciiCase {
        const char* name;
        std::string text;
        std::vector<bool> frames;
    };
    // A damaged frame is still handed out, with checkOk false; only noise before a colon and a
    // start cut short by a new colon vanish.
    const AsciiCase cases[] = {
        {"noise ahead", std::string("\0\x7Fzz", 4) + ":010347F10001C3\r\n", {true}},
        {"a colon starts again", ":0103:010347F10001C3\r\n", {true}},
        {"lower-case hex", ":010347f10001c3\r\n", {true}},
        {"bad LRC", ":010347F10001C4\r\n", {false}},
        {"not hex", ":0103G7F10001C3\r\n", {false}},
        {"odd digit count", ":010347F10001C\r\n", {false}},
        {"LF without CR keeps collecting", ":010347F1\n0001C3\r\n", {false}},
        {"two frames", ":010347F10001C3\r\n:010347F10001C3\r\n", {true, true}},
    };
    for (const auto& c : cases) {
        RequestAssembler assembler;
        assembler.SetMode(false, 0.26);
        const auto frames = assembler.Feed(c.text, 0);
        ASSERT_EQ(frames.size(), c.frames.size()) << c.name;
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].checkOk, c.frames[i]) << c.name;
    }
}

TEST(RequestAssembler, AsciiPauseOfMoreThanASecondAbandonsTheFrame) {
    RequestAssembler assembler;
    assembler.SetMode(false, 0.26);
    EXPECT_TRUE(assembler.Feed(":010347", 0).empty());
    // After 1001 ms the start is dropped, and this tail has no colon to begin a frame; the 999 ms
    // gap below is still bridged.
    EXPECT_TRUE(assembler.Feed("F10001C3\r\n", 1001).empty());
    EXPECT_TRUE(assembler.Feed(":010347", 2000).empty());
    EXPECT_EQ(assembler.Feed("F10001C3\r\n", 2999).size(), 1u);
}

}  // namespace
