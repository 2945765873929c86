// The monitor's reading of frames: requests and replies in both framings, what a broken or foreign
// reply is said to be, and secrets masked in meaning and bytes alike.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "link/modbus_frame.h"
#include "monitor/frame_describer.h"

namespace krv {
namespace {

// A reply as the controller sends it: unit bytes framed with LRC (ASCII) or CRC (RTU).
std::string Reply(const std::vector<int>& unit, bool ascii) {
    std::string raw;
    for (int b : unit)
        raw.push_back(static_cast<char>(b));
    if (!ascii) {
        const auto crc = modbus::RtuCrc(raw);
        return raw + static_cast<char>(crc[0]) + static_cast<char>(crc[1]);
    }
    std::string text = ":";
    for (int b : unit)
        text += modbus::ByteToHex(b);
    return text + modbus::AsciiLrc(text) + "\r\n";
}

struct Case {
    const char* name;
    std::string request;
    std::vector<int> reply;  // unit bytes; empty: nothing came
    const char* requestMeaning;
    const char* replyMeaning;
};

TEST(FrameDescriber, RequestsAndRepliesInBothFramings) {
    for (bool ascii : {true, false}) {
        const std::vector<Case> cases = {
            {"read",
             modbus::BuildRead(1, 0x4700, 8, ascii),
             {1, 3, 4, 0x00, 0xC8, 0x80, 0x05},
             "读 0x4700 共 8 个",
             "回复数值 200 32773"},
            {"write",
             modbus::BuildWrite(1, 0x1008, 1000, ascii),
             {1, 6, 0x10, 0x08, 0x03, 0xE8},
             "写 0x1008 := 1000",
             "写确认 0x1008 := 1000"},
            {"exception",
             modbus::BuildRead(1, 0x4826, 4, ascii),
             {1, 0x83, 2},
             "读 0x4826 共 4 个",
             "异常 02 非法数据地址"},
            {"other station",
             modbus::BuildRead(1, 0x47F1, 1, ascii),
             {2, 3, 2, 0x01, 0x90},
             "读 0x47F1 共 1 个",
             "来自站号 2: 回复数值 400"},
            {"nothing", modbus::BuildRead(1, 0x4630, 8, ascii), {}, "读 0x4630 共 8 个", "无回复"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ascii ? " ascii" : " rtu"));
            EXPECT_EQ(DescribeRequest(c.request, ascii), QString::fromUtf8(c.requestMeaning));
            const std::string reply = c.reply.empty() ? std::string() : Reply(c.reply, ascii);
            EXPECT_EQ(DescribeReply(c.request, reply, ascii), QString::fromUtf8(c.replyMeaning));
        }
    }
}

TEST(FrameDescriber, FragmentsAreSaidToBeUnreadable) {
    const std::string request = modbus::BuildRead(1, 0x4700, 8, false);
    EXPECT_EQ(DescribeReply(request, std::string("\x01\x03", 2), false), QStringLiteral("无法解读 (2 字节)"));
    EXPECT_EQ(DescribeReply(request, "01030", true), QStringLiteral("无法解读 (5 字节)"));
    // A read reply cut short shows the values it holds and no more, never bytes beyond it.
    const std::string cut = Reply({1, 3, 16, 0, 1, 0, 2}, false);
    EXPECT_EQ(DescribeReply(request, cut, false), QStringLiteral("回复数值 1 2"));
    EXPECT_EQ(DescribeRequest("", true), QStringLiteral("无法解读的请求"));
}

TEST(FrameDescriber, ExceptionCodesAsText) {
    EXPECT_EQ(ExceptionCodeText(1), QStringLiteral("01 非法功能码"));
    EXPECT_EQ(ExceptionCodeText(3), QStringLiteral("03 非法数据值"));
    EXPECT_EQ(ExceptionCodeText(4), QStringLiteral("04 从站设备故障"));
    EXPECT_EQ(ExceptionCodeText(0x0B), QStringLiteral("0B 网关目标设备无响应"));
    EXPECT_EQ(ExceptionCodeText(0x42), QStringLiteral("42 未知异常码"));
}

// Passwords and codes travel in clear on the line; the monitor shows neither in meaning nor in bytes.
TEST(FrameDescriber, SecretsAreMaskedInMeaningAndBytes) {
    for (bool ascii : {true, false}) {
        SCOPED_TRACE(ascii ? "ascii" : "rtu");
        const int code = 0x5A5A;  // 23130
        FrameRecord write;
        write.ascii = ascii;
        write.direction = FrameDirection::Sent;
        write.bytes = modbus::BuildWrite(1, 0x4643, code, ascii);
        EXPECT_EQ(DescribeFrame(write), QStringLiteral("写 0x4643 := ****"));
        const QString bytes = FrameBytesText(write);
        EXPECT_FALSE(bytes.contains(QStringLiteral("5A"))) << bytes.toStdString();
        EXPECT_TRUE(bytes.contains(QLatin1Char('*')));

        FrameRecord echo;
        echo.ascii = ascii;
        echo.direction = FrameDirection::Received;
        echo.request = write.bytes;
        echo.bytes = Reply({1, 6, 0x46, 0x43, 0x5A, 0x5A}, ascii);
        EXPECT_EQ(DescribeFrame(echo), QStringLiteral("写确认 0x4643 := ****"));
        EXPECT_FALSE(FrameBytesText(echo).contains(QStringLiteral("5A")));
        // What did not match is told, but never with the secret it quotes.
        echo.why = "echo 4643=5A5B, sent 4643=5A5A";
        EXPECT_FALSE(DescribeFrame(echo).contains(QStringLiteral("5A5")))
            << DescribeFrame(echo).toStdString();
        echo.why.clear();

        FrameRecord codes;
        codes.ascii = ascii;
        codes.direction = FrameDirection::Received;
        codes.request = modbus::BuildRead(1, 0x4645, 2, ascii);
        codes.bytes = Reply({1, 3, 4, 0x04, 0x57, 0x08, 0xAE}, ascii);  // 1111, 2222
        EXPECT_EQ(DescribeFrame(codes), QStringLiteral("回复数值 **** ****"));
        EXPECT_FALSE(FrameBytesText(codes).contains(QStringLiteral("57")));

        // An ordinary write keeps its value in view, and so does what did not match in its echo.
        write.bytes = modbus::BuildWrite(1, 0x1008, code, ascii);
        EXPECT_EQ(DescribeFrame(write), QStringLiteral("写 0x1008 := 23130"));
        echo.request = write.bytes;
        echo.bytes = Reply({1, 6, 0x10, 0x08, 0x5A, 0x5B}, ascii);
        echo.why = "echo 1008=5A5B, sent 1008=5A5A";
        EXPECT_EQ(DescribeFrame(echo),
                  QStringLiteral("写确认 0x1008 := 23131 — echo 1008=5A5B, sent 1008=5A5A"));
    }
}

// A secret write's echo that comes late is collected under a later request (a read, or another write):
// its own head tells it is a secret, in the meaning, the bytes and the diagnostic text alike.
TEST(FrameDescriber, ALateEchoOfASecretIsMaskedUnderAnyRequest) {
    for (int reg : {0x4641, 0x4643, 0x47F1, 0x47F2, 0x4809}) {
        const std::string hi = modbus::ByteToHex(reg >> 8), lo = modbus::ByteToHex(reg & 0xFF);
        struct Later {
            const char* what;
            bool write;
            std::string why;  // what did not match, as the check of the reply words it
        };
        const Later laters[] = {{"a read", false, "function 06, expected 03"},
                                {"an ordinary write", true, "echo " + hi + lo + "=04D2, sent 1008=0001"}};
        for (bool ascii : {true, false}) {
            for (const Later& later : laters) {
                SCOPED_TRACE(std::to_string(reg) + (ascii ? " ascii " : " rtu ") + later.what);
                FrameRecord r;
                r.ascii = ascii;
                r.direction = FrameDirection::Received;
                r.outcome = FrameOutcome::Mismatch;
                r.request = later.write ? modbus::BuildWrite(1, 0x1008, 1, ascii)
                                        : modbus::BuildRead(1, 0x4628, 8, ascii);
                r.bytes = Reply({1, 6, reg >> 8, reg & 0xFF, 0x04, 0xD2}, ascii);  // code 1234
                r.why = later.why;
                const QString meaning = DescribeFrame(r);
                EXPECT_FALSE(meaning.contains(QStringLiteral("1234")) ||
                             meaning.contains(QStringLiteral("04D2")))
                    << meaning.toStdString();
                EXPECT_TRUE(meaning.contains(QStringLiteral(":= ****"))) << meaning.toStdString();
                for (const QString& text : {FrameBytesText(r), MaskedReplyText(r.request, r.bytes, ascii)}) {
                    EXPECT_FALSE(text.contains(QStringLiteral("04 D2")) ||
                                 text.contains(QStringLiteral("04D2")))
                        << text.toStdString();
                    // Up to the register it is shown: the row still says which write it echoes.
                    EXPECT_TRUE(text.startsWith(
                        QString::fromStdString(ascii ? ":0106" + hi + lo : "01 06 " + hi + " " + lo)))
                        << text.toStdString();
                }
            }
        }
    }
    // The echo of an ordinary write under a read stays in view.
    FrameRecord plain;
    plain.direction = FrameDirection::Received;
    plain.ascii = false;
    plain.request = modbus::BuildRead(1, 0x4628, 8, false);
    plain.bytes = Reply({1, 6, 0x10, 0x08, 0x04, 0xD2}, false);
    EXPECT_TRUE(FrameBytesText(plain).startsWith(QStringLiteral("01 06 10 08 04 D2 ")));
}

TEST(FrameDescriber, BytesAsTextForAsciiAndHexForRtu) {
    FrameRecord r;
    r.direction = FrameDirection::Sent;
    r.ascii = true;
    r.bytes = modbus::BuildRead(1, 0x4700, 8, true);
    EXPECT_EQ(FrameBytesText(r), QStringLiteral(":010347000008AD"));
    r.ascii = false;
    r.bytes = modbus::BuildRead(1, 0x4700, 8, false);
    EXPECT_EQ(FrameBytesText(r), QStringLiteral("01 03 47 00 00 08 50 B8"));
    // Line noise in an ASCII reply is shown by its code, not as a broken row.
    r.ascii = true;
    r.direction = FrameDirection::Received;
    r.request = modbus::BuildRead(1, 0x4700, 8, true);
    r.bytes = std::string("\x07\x00:01", 5);
    EXPECT_EQ(FrameBytesText(r), QStringLiteral("<07><00>:01"));
}

}  // namespace
}  // namespace krv
