// Statistics of one connection: transactions, replies accepted, each kind of failure, response times
// (minimum, median, 99th percentile, maximum), live passes per second and the registers the controller
// refused with an exception. Counting is a few integer steps per frame, so it always runs, monitor
// window open or not; a new connection starts them afresh.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "monitor/frame_record.h"

namespace krv {

// Response times in a fixed histogram: 0.1 ms steps up to 100 ms, 1 ms steps up to 10 s, one bin
// beyond. Median and p99 are exact to the step; minimum and maximum are exact.
class ResponseTimes {
public:
    ResponseTimes();
    void Add(double ms);
    void Clear();
    long Count() const { return count_; }
    double Min() const { return min_; }
    double Max() const { return max_; }
    // The q-quantile (0 < q <= 1) as the upper edge of its step, never beyond Max(); -1 with no samples.
    double Quantile(double q) const;

private:
    static int BinOf(double ms);
    static double UpperEdge(int bin);
    std::vector<uint32_t> bins_;
    long count_ = 0;
    double min_ = -1;
    double max_ = -1;
};

struct RefusedRegister {
    int code = 0;  // the last exception code
    long count = 0;
};

class LinkStatistics {
public:
    void Reset();
    void Add(const FrameRecord& record);

    long Transactions() const { return transactions_; }
    long Accepted() const { return Count(FrameOutcome::Accepted); }
    long Count(FrameOutcome outcome) const { return outcomes_[static_cast<std::size_t>(outcome)]; }
    long Failures() const;
    const ResponseTimes& Responses() const { return responses_; }
    // Passes begun per second over the last few seconds up to nowMs (monotonic); 0 when none.
    double PassesPerSecond(double nowMs) const;
    long Passes() const { return passes_; }
    const std::map<int, RefusedRegister>& Refused() const { return refused_; }

    // One line for the status line; the long form for the monitor, one fact per line.
    QString ShortText(double nowMs) const;
    QString LongText(double nowMs) const;

private:
    long transactions_ = 0;
    long passes_ = 0;
    std::array<long, kFrameOutcomeCount> outcomes_{};
    ResponseTimes responses_;
    std::deque<double> passStarts_;
    std::map<int, RefusedRegister> refused_;
};

}  // namespace krv
