// Samples and stores for the recorder's tests: a pass built from a few numbers, a fresh database in a
// temporary folder.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <functional>

#include <gtest/gtest.h>

#include "record/live_sample.h"
#include "record/sample_store.h"

namespace krv::test {

constexpr uint16_t kAllFresh = kFreshPv | kFreshSv | kFreshOut1 | kFreshOut2 | kFreshLamps | kFreshRunState |
                               kFreshMethod | kFreshProgram;

// A pass at t whose channels 1..channels read pv = base + 10 c, sv = base + 5, out1 = 10 c, out2 = 1000 - c.
inline LiveSample Pass(int64_t t, int base, int channels = 8, uint16_t fresh = kAllFresh) {
    LiveSample s;
    s.utcMs = t;
    for (int c = 1; c <= channels; ++c) {
        ChannelSample& ch = s.channels[c - 1];
        ch.present = true;
        ch.pv = base + 10 * c;
        ch.sv = base + 5;
        ch.out1 = 10 * c;
        ch.out2 = 1000 - c;
        ch.lamps = kLampOut1;
        ch.runState = 1;
        ch.method = 0;
        ch.fresh = fresh;
    }
    return s;
}

inline int64_t Count(SampleStore& store, const QString& sql) {
    QSqlQuery q(store.Database());
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

// Overwrites bytes of a file from offset at with garbage, as a failing disk or a copy gone wrong leaves it.
inline void Damage(const QString& path, qint64 at, qint64 bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(QByteArray(bytes, char(0xA5))), bytes);
}

// Runs the event loop until pred holds or timeoutMs passed; returns pred().
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;  // the wait wakes at least this often to look at the deadline
    wake.start(10);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return pred();
}

}  // namespace krv::test
