// A write that a disconnect cut off must not come back in the next connection under another write.
#include <gtest/gtest.h>

#include "support/link_fixture.h"
#include "support/qt_warnings.h"

namespace krv::test {
namespace {

struct CutOff {
    const char* name;
    void (*queue)(WriteQueue&);
    int firstRegister;  // what goes out for it
};

void QueueSettings(WriteQueue& slot) {
    slot.QueueWrite(WriteRequest::CommSettings(0x4820, 693, -1));
}

void QueueUnlockPair(WriteQueue& slot) {
    slot.QueueWrite(WriteRequest::PasswordPair(0x4642, 1, 1111));
}

// The write goes out, the line goes dead before its answer (the operator disconnects, or the port is
// lost), the operator connects again and types a parameter: that parameter is what the controller gets.
TEST(SerialLinkReconnect, AWriteCutOffByADisconnectLeavesNothingBehindForTheNextWrite) {
    ExpectQtWarnings portFailed(QStringLiteral("port failed"));  // the link tells the pulled cable
    const CutOff cases[] = {
        {"settings write", QueueSettings, 0x4820},
        {"unlock pair", QueueUnlockPair, 0x4642},
    };
    for (const CutOff& c : cases) {
        for (bool portLost : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (portLost ? ", port lost" : ", disconnected"));
            LinkFixture f;
            f.Connect();
            c.queue(f.state.writes);
            f.AnswerRead({0x0190});
            ASSERT_EQ(f.Last().function, 6);
            ASSERT_EQ(f.Last().reg, c.firstRegister);
            if (portLost)
                f.port.Fail("pulled");
            else
                f.link.StartBtClick();
            ASSERT_FALSE(f.state.link.bConnected);

            f.Connect();
            ASSERT_TRUE(f.state.link.bConnected);
            ASSERT_EQ(f.Last().reg, 0x47F1);
            f.state.writes.QueueWrite(WriteRequest::Plain(0x1051, 150));
            f.AnswerRead({0x0190});
            EXPECT_EQ(f.Last().function, 6);
            EXPECT_EQ(f.Last().reg, 0x1051);
            EXPECT_EQ(f.Last().value, 150);
            f.AnswerWrite();
            EXPECT_TRUE(f.state.link.bConnected) << "the parameter's acknowledgement does not close the link";
            EXPECT_FALSE(f.state.writes.Pending());
            EXPECT_EQ(f.Last().function, 3) << "reads go on";
        }
    }
}

}  // namespace
}  // namespace krv::test
