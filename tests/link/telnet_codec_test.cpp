// The Telnet codec of the RFC 2217 port: data escaping, the decoder on streams cut anywhere (including
// what ser2net 4 really sends at the start of a connection), the COM-PORT-OPTION commands and the
// client's answers to the server's option offers.
#include "link/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv::telnet {
namespace {

// Takes ints because values such as 255 would be a narrowing error in a braced list of char. Each
// value is expected to lie in 0 to 255. A zero is kept like every other byte, since the string is
// built by push_back and not from a C literal.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

// Data and commands are collected apart, so a test can check the order within each but not where a
// command stood among the data bytes.
struct Decoded {
    std::string data;
    std::vector<Command> commands;
};

// The stream fed in pieces cut at the given sizes (the rest in one piece at the end).
Decoded FeedCut(const std::string& stream, const std::vector<std::size_t>& cuts) {
    // One decoder takes all the pieces and Feed appends to the same two outputs, so an IAC at the
    // end of one piece must be remembered until the next piece brings its second byte.
    Decoder d;
    Decoded out;
    std::size_t pos = 0;
    for (std::size_t n : cuts) {
        // substr shortens a piece that runs past the end but throws when pos itself is past it,
        // and pos is advanced by the full n. The cuts together must therefore not exceed the
        // stream's length.
        d.Feed(std::string_view(stream).substr(pos, n), &out.data, &out.commands);
        pos += n;
    }
    // When the cuts already cover the whole stream, pos equals its size and this feeds an empty
    // piece, which must change nothing.
    d.Feed(std::string_view(stream).substr(pos), &out.data, &out.commands);
    return out;
}

Decoded FeedBytewise(const std::string& stream) {
    // Parentheses matter here: this is one cut of 1 for each byte, while braces would make a
    // vector of just two numbers.
    return FeedCut(stream, std::vector<std::size_t>(stream.size(), 1));
}

TEST(TelnetEscape, DoublesEveryIacAndNothingElse) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {Bytes({0x01, 0x03, 0x00, 0x0D, 0x0A}), Bytes({0x01, 0x03, 0x00, 0x0D, 0x0A})},
        {Bytes({255}), Bytes({255, 255})},
        {Bytes({1, 6, 255, 255, 0xF0}), Bytes({1, 6, 255, 255, 255, 255, 0xF0})},
        {Bytes({250, 251, 254, 240}), Bytes({250, 251, 254, 240})},
    };
    // The rows cover a run, where two 255s become four, and the Telnet codes 250, 251, 254 and
    // 240, which are plain data as long as no 255 stands before them.
    for (const Case& c : cases)
        EXPECT_EQ(EscapeData(c.in), c.out);
}

TEST(TelnetDecoder, EveryByteValueSurvivesEscapingWhereverTheStreamIsCut) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // The loop already ended in 255, so this makes a run of four, eight on the wire, and then an
    // escaped 255 as the very last byte. With five 255s among 261 bytes the wire form is 266 bytes
    // long.
    all += Bytes({255, 255, 255, 0, 255});
    const std::string wire = EscapeData(all);
    // The bound is inclusive: cut 0 makes the first piece empty and a cut at the full size makes
    // the last one empty. The cuts between fall inside each doubled 255 too.
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        const Decoded d = FeedCut(wire, {cut});
        ASSERT_EQ(d.data, all) << "cut at " << cut;
        // Half of a doubled 255 left at a cut must not be taken for the start of a command.
        ASSERT_TRUE(d.commands.empty());
    }
    EXPECT_EQ(FeedBytewise(wire).data, all);
}

// The bytes ser2net 4.3 sent at the start of an RFC 2217 connection, with the answers to the four line
// settings and the start of a Modbus ASCII reply.
const std::string kSer2NetStart =
    Bytes({0xff, 0xfb, 0x03, 0xff, 0xfd, 0x03, 0xff, 0xfb, 0x01, 0xff, 0xfe, 0x01, 0xff, 0xfd, 0x00, 0xff,
           0xfb, 0x00, 0xff, 0xfd, 0x2c, 0xff, 0xfa, 0x2c, 0x6b, 0x00, 0xff, 0xf0, 0xff, 0xfd, 0x03, 0xff,
           0xfa, 0x2c, 0x65, 0x00, 0x00, 0x96, 0x00, 0xff, 0xf0, 0xff, 0xfa, 0x2c, 0x66, 0x07, 0xff, 0xf0,
           0xff, 0xfa, 0x2c, 0x67, 0x03, 0xff, 0xf0, 0xff, 0xfa, 0x2c, 0x68, 0x01, 0xff, 0xf0}) +
    ":010302019069\r\n";

TEST(TelnetDecoder, Ser2NetsOpeningIsTheSameWholeAndByteByByte) {
    // An empty list of cuts feeds the stream in a single call, so both extremes must give the same
    // data and the same commands.
    for (const Decoded& d : {FeedCut(kSer2NetStart, {}), FeedBytewise(kSer2NetStart)}) {
        EXPECT_EQ(d.data, ":010302019069\r\n");
        // This has to be an ASSERT, because the loop and the checks below index the commands
        // without looking at the size again.
        ASSERT_EQ(d.commands.size(), 13u);
        struct Expect {
            Command::Kind kind;
            int verb, option;
            std::string payload;
        };
        // A subnegotiation is reported with kSb as its verb, and its payload starts at the
        // COM-PORT command code: the framing and the option byte are taken off. A negotiation has
        // an empty payload.
        const Expect expected[] = {
            {Command::Kind::Negotiation, kWill, 3, ""},
            {Command::Kind::Negotiation, kDo, 3, ""},
            {Command::Kind::Negotiation, kWill, 1, ""},
            {Command::Kind::Negotiation, kDont, 1, ""},
            {Command::Kind::Negotiation, kDo, 0, ""},
            {Command::Kind::Negotiation, kWill, 0, ""},
            {Command::Kind::Negotiation, kDo, kOptComPort, ""},
            {Command::Kind::Subnegotiation, kSb, kOptComPort, Bytes({107, 0})},
            {Command::Kind::Negotiation, kDo, 3, ""},
            {Command::Kind::Subnegotiation, kSb, kOptComPort, Bytes({101, 0, 0, 0x96, 0})},
            {Command::Kind::Subnegotiation, kSb, kOptComPort, Bytes({102, 7})},
            {Command::Kind::Subnegotiation, kSb, kOptComPort, Bytes({103, 3})},
            {Command::Kind::Subnegotiation, kSb, kOptComPort, Bytes({104, 1})},
        };
        for (std::size_t i = 0; i < 13; ++i) {
            EXPECT_EQ(d.commands[i].kind, expected[i].kind) << i;
            EXPECT_EQ(d.commands[i].verb, expected[i].verb) << i;
            EXPECT_EQ(d.commands[i].option, expected[i].option) << i;
            EXPECT_EQ(d.commands[i].payload, expected[i].payload) << i;
        }
        // The first payload byte is the command code and the value follows, high byte first: 101,
        // 0, 0, 0x96, 0 gives 0x9600, which is 38400. Entry 10 has a single value byte.
        EXPECT_EQ(SettingValue(d.commands[9].payload), 38400);
        EXPECT_EQ(SettingValue(d.commands[10].payload), 7);
    }
}

TEST(TelnetDecoder, SubnegotiationWithAnEscapedIacAndDataAroundIt) {
    // A baud rate whose low byte is 255 travels as IAC IAC inside the subnegotiation.
    const std::string sb = SetBaudRate(0x0001C2FF);
    EXPECT_EQ(sb, Bytes({255, 250, 44, 1, 0x00, 0x01, 0xC2, 255, 255, 255, 240}));
    const std::string stream = Bytes({'A', 255, 255}) + sb + Bytes({'B'});
    // The 15 bytes give 16 cuts, among them one between the two 255s of the baud rate and one
    // between the closing 255 and 240. Taking the doubled 255 for the end would cut the payload
    // short and spill the rest into the data.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        const Decoded d = FeedCut(stream, {cut});
        ASSERT_EQ(d.data, Bytes({'A', 255, 'B'})) << cut;
        ASSERT_EQ(d.commands.size(), 1u) << cut;
        EXPECT_EQ(d.commands[0].payload, Bytes({1, 0x00, 0x01, 0xC2, 255}));
    }
}

TEST(TelnetDecoder, ABrokenOffSubnegotiationIsDroppedAndTheStreamGoesOn) {
    // IAC NOP inside a subnegotiation: the subnegotiation is lost, the NOP and the data are not.
    const std::string stream = Bytes({255, 250, 44, 101, 0, 255, 241, 'x', 255, 253, 1, 'y'});
    // After 101, 0 comes 255, 241, which is neither a doubled 255 nor the end 255, 240, so the
    // partial payload is given up. The decoder is then back in plain data: 'x' is data, 255, 253,
    // 1 is a negotiation and 'y' is data again.
    const Decoded d = FeedBytewise(stream);
    EXPECT_EQ(d.data, "xy");
    ASSERT_EQ(d.commands.size(), 2u);
    EXPECT_EQ(d.commands[0].kind, Command::Kind::Other);
    EXPECT_EQ(d.commands[0].verb, 241);
    EXPECT_EQ(d.commands[1].kind, Command::Kind::Negotiation);
    EXPECT_EQ(d.commands[1].verb, kDo);
    EXPECT_EQ(d.commands[1].option, 1);
}

TEST(TelnetComPort, LineSettingCommands) {
    // The rate always takes four bytes, high byte first, so 38400 is 0, 0, 0x96, 0. The client's
    // codes run from 1 to 4, and the server's answers to them carry 100 more, 101 to 104.
    EXPECT_EQ(SetBaudRate(38400), Bytes({255, 250, 44, 1, 0, 0, 0x96, 0x00, 255, 240}));
    EXPECT_EQ(SetBaudRate(115200), Bytes({255, 250, 44, 1, 0, 0x01, 0xC2, 0x00, 255, 240}));
    EXPECT_EQ(SetDataSize(7), Bytes({255, 250, 44, 2, 7, 255, 240}));
    EXPECT_EQ(SetParity(comport::kParityEven), Bytes({255, 250, 44, 3, 3, 255, 240}));
    EXPECT_EQ(SetStopSize(comport::kStopTwo), Bytes({255, 250, 44, 4, 2, 255, 240}));
    // A baud answer needs four value bytes and has two here; the data size below needs one and has
    // none. The -1 keeps a cut answer from passing for a real setting.
    EXPECT_EQ(SettingValue(Bytes({101, 0, 0})), -1) << "a cut baud rate is no value";
    EXPECT_EQ(SettingValue(Bytes({102})), -1);
}

TEST(TelnetNegotiator, StartsWithComPortBinaryAndSuppressedGoAhead) {
    Negotiator n;
    // In order: WILL 44, WILL 0, WILL 3, DO 0, DO 3. Binary and suppressed go-ahead are asked for
    // in both directions, port control just as our own offer.
    EXPECT_EQ(n.Start(), Bytes({255, 251, 44, 255, 251, 0, 255, 251, 3, 255, 253, 0, 255, 253, 3}));
    // Accepted and refused are both false until the server has answered, so a caller must not read
    // "not accepted" as a refusal.
    EXPECT_FALSE(n.ComPortAccepted());
    EXPECT_FALSE(n.ComPortRefused());
}

// Each row follows the previous one on the same negotiator, after Start().
TEST(TelnetNegotiator, AnswersOnlyWhatChangesAndRefusesOtherOptionsPolitely) {
    struct Step {
        int verb, option;
        std::string answer;
        const char* why;
    };
    const Step steps[] = {
        {kDo, kOptComPort, "", "the answer to our WILL: agreed, nothing to say"},
        {kDo, kOptComPort, "", "said again: still agreed, no loop"},
        {kWill, 1, Bytes({255, kDont, 1}), "echo is not wanted"},
        {kDo, 1, Bytes({255, kWont, 1}), "nor echoing ourselves"},
        {kDo, 24, Bytes({255, kWont, 24}), "terminal type"},
        {kWill, 0, "", "binary, as we asked"},
        {kWill, 0, "", "binary again"},
        {kWont, 0, Bytes({255, kDont, 0}), "binary withdrawn: acknowledged"},
        {kWont, 0, "", "withdrawn again: nothing"},
        {kWill, 0, Bytes({255, kDo, 0}), "offered afresh: accepted"},
        {kDont, 3, "", "our offer of suppressed go-ahead declined"},
        {kDo, 3, Bytes({255, kWill, 3}), "asked for later: given"},
    };
    // The rows share one negotiator because an answer depends on what went before: the first WONT
    // 0 turns binary off and is acknowledged, the second changes nothing and gets no answer.
    // Reordering rows changes the expected answers.
    Negotiator n;
    n.Start();
    for (const Step& s : steps) {
        EXPECT_EQ(n.Answer(static_cast<uint8_t>(s.verb), static_cast<uint8_t>(s.option)), s.answer) << s.why;
        // The first row agrees to port control, and no later row may undo it: options declined or
        // withdrawn afterwards are separate from option 44.
        EXPECT_TRUE(n.ComPortAccepted()) << s.why;
    }
}

TEST(TelnetNegotiator, ComPortDeclinedOrWithdrawnIsRefused) {
    Negotiator declined;
    declined.Start();
    // This DONT answers our own WILL from Start, so nothing is sent back. Further down the same
    // DONT comes after a DO, which makes it a change of an agreed option, and it must be
    // acknowledged with WONT 44.
    EXPECT_EQ(declined.Answer(kDont, kOptComPort), "");
    EXPECT_TRUE(declined.ComPortRefused());

    Negotiator withdrawn;
    withdrawn.Start();
    withdrawn.Answer(kDo, kOptComPort);
    EXPECT_EQ(withdrawn.Answer(kDont, kOptComPort), Bytes({255, kWont, kOptComPort}));
    EXPECT_TRUE(withdrawn.ComPortRefused());
}

TEST(TelnetNegotiator, Ser2NetsOffersGetOneAnswerEach) {
    Negotiator n;
    n.Start();
    std::string data;
    std::vector<Command> commands;
    Decoder d;
    d.Feed(kSer2NetStart, &data, &commands);
    std::string answers;
    // Subnegotiations are left out, as they carry settings and not offers. The server's DONT 1
    // gets no answer because we had not offered to echo, and its second DO 3 repeats what is
    // already agreed.
    for (const Command& c : commands)
        if (c.kind == Command::Kind::Negotiation) answers += n.Answer(c.verb, c.option);
    // Only its offer to echo needs an answer; the rest answers what we asked.
    EXPECT_EQ(answers, Bytes({255, kDont, 1}));
    EXPECT_TRUE(n.ComPortAccepted());
}

}  // namespace
}  // namespace krv::telnet
