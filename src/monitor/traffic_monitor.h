// The traffic monitor's core: takes every frame the link reports, keeps the connection's statistics
// and, only while someone watches (the monitor window open and not paused), the frames themselves in
// the bounded ring. Also holds the last thing said about the port (why it would not open or was lost).
// No widgets: the window and the status line read it on their own timers.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>

#include "monitor/frame_record.h"
#include "monitor/frame_ring.h"
#include "monitor/link_statistics.h"

namespace krv {

class TrafficMonitor {
public:
    explicit TrafficMonitor(std::size_t capacity = FrameRing::kDefaultCapacity);

    // Milliseconds on the monitor's own monotonic clock, the time base of the records.
    double NowMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    // A connection opened: the statistics start afresh and the port's last problem is forgotten.
    void ConnectionOpened(const QString& portText);
    // A frame sent or collected. A received one also settles the outcome of the request it answers.
    void Add(FrameRecord record);
    // The port would not open or was lost; reason is the operator's text.
    void PortProblem(const QString& reason);
    QString LastPortProblem() const { return portProblem_; }

    // Frames go into the ring only while capturing; the statistics count regardless.
    // Turning it off (pause, window closed) starts counting the frames left out afresh.
    void SetCapturing(bool on) {
        if (on != capturing_) skipped_ = 0;
        capturing_ = on;
    }
    bool Capturing() const { return capturing_; }
    long SkippedWhileNotCapturing() const { return skipped_; }

    const LinkStatistics& Statistics() const { return stats_; }
    FrameRing& Ring() { return ring_; }
    const FrameRing& Ring() const { return ring_; }
    void ClearFrames();

    // Oldest frame number whose record changed in place (a request's outcome) since the last call,
    // End() when none; the model re-reads those rows.
    uint64_t TakeChangedFrom();
    // Goes up with every change a reader may want to show (frame, statistics, port problem).
    uint64_t Revision() const { return revision_; }

private:
    void Record(FrameRecord record);
    void CancelPending();

    QElapsedTimer clock_;
    LinkStatistics stats_;
    FrameRing ring_;
    bool capturing_ = false;
    long skipped_ = 0;
    uint64_t lastRequest_ = UINT64_MAX;  // ring number of the request awaiting its outcome
    uint64_t changedFrom_ = UINT64_MAX;
    uint64_t revision_ = 0;
    QString portProblem_;
};

}  // namespace krv
