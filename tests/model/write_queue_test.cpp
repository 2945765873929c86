// The write queue: order, the newest of a kind replacing one that has not gone out, the request under
// way left alone, and what a drop gives back.
#include "model/write_queue.h"

#include <gtest/gtest.h>

namespace krv {
namespace {

// Gives one register per request in queue order, so a password pair or an upload of 152 words
// counts as a single entry.
std::vector<uint16_t> Regs(const WriteQueue& q) {
    std::vector<uint16_t> regs;
    for (const WriteRequest& r : q.Requests())
        regs.push_back(r.reg);
    return regs;
}

TEST(WriteQueue, NewestOfAKindReplacesTheWaitingOneOtherKindsQueueBehind) {
    struct Case {
        const char* what;
        // Decides between replacing and queueing behind: a request that has begun must stay,
        // because part of it may already be on the line.
        bool firstBegun;  // the first request's first word went out before the others were queued
        std::vector<WriteRequest> queued;
        std::vector<uint16_t> regs;  // what the queue then holds, in order
        uint16_t lastValue;          // value of the last request held
    };
    // Replacement goes by kind, not by register: a plain write to 0x1030 drives out a waiting one
    // to 0x1028. With the first begun, 0x1030 waits behind it and is itself replaced by 0x1038. A
    // newer settings word takes the place of the older one, so it stays ahead of the plain write
    // queued between them.
    const Case cases[] = {
        {"two entries before the first went out",
         false,
         {WriteRequest::Plain(0x1028, 100), WriteRequest::Plain(0x1030, 200)},
         {0x1030},
         200},
        {"an entry while the first is on the line",
         true,
         {WriteRequest::Plain(0x1028, 100), WriteRequest::Plain(0x1030, 200)},
         {0x1028, 0x1030},
         200},
        {"three entries, the first on the line",
         true,
         {WriteRequest::Plain(0x1028, 1), WriteRequest::Plain(0x1030, 2), WriteRequest::Plain(0x1038, 3)},
         {0x1028, 0x1038},
         3},
        {"an entry behind an unlock pair",
         false,
         {WriteRequest::PasswordPair(0x4642, 1, 1111), WriteRequest::Plain(0x1008, 5)},
         {0x4642, 0x1008},
         5},
        {"a second settings word",
         false,
         {WriteRequest::CommSettings(0x4820, 693, 453), WriteRequest::Plain(0x1008, 5),
          WriteRequest::CommSettings(0x4820, 4384, 453)},
         {0x4820, 0x1008},
         5},
        {"an entry behind an upload under way",
         true,
         {WriteRequest::Upload(0x4668, std::vector<uint16_t>(152)), WriteRequest::Plain(0x1008, 5)},
         {0x4668, 0x1008},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteQueue q;
        for (std::size_t i = 0; i < c.queued.size(); ++i) {
            q.QueueWrite(c.queued[i]);
            // Marked right after the first request is queued, so the later ones already meet a
            // request under way.
            if (i == 0 && c.firstBegun) q.MarkBegun();
        }
        EXPECT_EQ(Regs(q), c.regs);
        EXPECT_EQ(q.Requests().back().Value(), c.lastValue);
    }
}

TEST(WriteQueue, FinishMakesTheNextActiveWithItsOwnProgress) {
    WriteQueue q;
    q.QueueWrite(WriteRequest::PasswordPair(0x4640, 2, 4711));
    q.MarkBegun();
    // Confirms one of the pair's two words. Queueing the calibration next must not disturb this
    // count, which belongs to the active request.
    q.Acknowledge();
    q.QueueWrite(WriteRequest::Calibration(0x4812, 0xFFF1));
    ASSERT_EQ(q.Active()->kind, WriteKind::PasswordPair);
    EXPECT_EQ(q.Acknowledged(), 1);
    // Finish hands back the request it removes with both of its words, however many were
    // acknowledged.
    EXPECT_EQ(q.Finish().words, (std::vector<uint16_t>{2, 4711}));
    ASSERT_NE(q.Active(), nullptr);
    EXPECT_EQ(q.Active()->kind, WriteKind::Calibration);
    EXPECT_EQ(q.Acknowledged(), 0) << "the calibration write starts with its unlock code";
    // Begun and the acknowledged count both start afresh for the next request; carried over, they
    // would make it look partly sent.
    EXPECT_FALSE(q.Begun());
    q.Finish();
    EXPECT_FALSE(q.Pending());
    EXPECT_EQ(q.Finish().words.size(), 0u) << "finishing an empty queue gives nothing";
}

TEST(WriteQueue, TakeAndClearGiveBackWhatTheyDrop) {
    WriteQueue q;
    q.QueueWrite(WriteRequest::CommSettings(0x4820, 693, 453));
    q.MarkBegun();
    q.QueueWrite(WriteRequest::Plain(0x1008, 5));
    // The same kind as the first, but that one has begun, so this one is added and the queue holds
    // three requests.
    q.QueueWrite(WriteRequest::CommSettings(0x4820, 4384, 453));  // waits behind the one under way
    // Take removes each request of the kind, even the one under way, and returns them in queue
    // order.
    const std::vector<WriteRequest> settings = q.Take(WriteKind::CommSettings);
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].Value(), 693) << "the one under way first";
    EXPECT_EQ(settings[1].Value(), 4384);
    ASSERT_EQ(Regs(q), std::vector<uint16_t>{0x1008});
    // The begun mark went with the request that was taken. Had it stayed, the plain write would
    // count as under way and a newer one could not replace it.
    EXPECT_FALSE(q.Begun()) << "the entry left has not gone out";

    q.QueueWrite(WriteRequest::Upload(0x4668, std::vector<uint16_t>(152, 7)));
    q.UploadWordSent(40, 1);
    // Two come back: the plain write left by Take and the upload queued behind it.
    EXPECT_EQ(q.Clear().size(), 2u);
    EXPECT_FALSE(q.Pending());
    EXPECT_EQ(q.UploadWordsSent(), 40) << "an upload cut off still tells how far it got";
    // Queueing an upload is what resets the count, so whoever reports a broken upload must read it
    // before the next one is queued.
    q.QueueWrite(WriteRequest::Upload(0x4668, std::vector<uint16_t>(152)));
    EXPECT_EQ(q.UploadWordsSent(), 0) << "a new upload starts at its first word";
}

}  // namespace
}  // namespace krv
