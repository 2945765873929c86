/*
 * Condenses the monitored traffic into tallies and words them as a short line or a longer report.
 * Add() takes one record at a time: sent records feed the transaction and pass counts, received
 * ones the outcomes, response times and refused registers. A request still waiting is therefore in
 * the total but under no outcome. Response times go into a histogram of fixed size, so memory does
 * not grow with the samples and quantiles are accurate to one bin. The nowMs passed in must come
 * from the same clock as the records' elapsedMs.
 */
#include "monitor/link_statistics.h"

#include <QCoreApplication>

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "monitor/frame_describer.h"

namespace krv {

namespace {

constexpr int kFineBins = 1000;    // 0.1 ms up to 100 ms
constexpr int kCoarseBins = 9900;  // 1 ms from 100 ms up to 10 s
// The one extra bin takes everything from 10 s up.
constexpr int kBins = kFineBins + kCoarseBins + 1;
constexpr double kPassWindowMs = 5000;

// A negative time means there is no sample yet. The single decimal below 100 ms matches the 0.1 ms
// bins there.
QString Ms(double ms) {
    return ms < 0 ? QStringLiteral("-") : QString::number(ms, 'f', ms < 100 ? 1 : 0);
}

}  // namespace

ResponseTimes::ResponseTimes() : bins_(kBins, 0) {}

// 12.34 ms goes to bin 123, 250.7 ms to 1000 + 150 = 1150, and 10 s or more to the last bin,
// 10900. The std::min calls keep a value just below a limit in its own range should the arithmetic
// round it up.
int ResponseTimes::BinOf(double ms) {
    if (ms < 0) ms = 0;
    if (ms < 100) return std::min(kFineBins - 1, static_cast<int>(ms * 10));
    if (ms < 10000) return kFineBins + std::min(kCoarseBins - 1, static_cast<int>(ms - 100));
    return kBins - 1;
}

// Counterpart of BinOf: bin 123 ends at 12.4 ms and bin 1150 at 251 ms. The last bin has no end,
// so it returns a huge number that Quantile cuts down to the longest sample.
double ResponseTimes::UpperEdge(int bin) {
    if (bin < kFineBins) return (bin + 1) / 10.0;
    if (bin < kFineBins + kCoarseBins) return 100.0 + (bin - kFineBins + 1);
    return 1e300;
}

void ResponseTimes::Add(double ms) {
    ++bins_[static_cast<std::size_t>(BinOf(ms))];
    // The first sample must set both limits, since the -1 that Clear() leaves would otherwise
    // remain the minimum.
    min_ = count_ == 0 ? ms : std::min(min_, ms);
    max_ = count_ == 0 ? ms : std::max(max_, ms);
    ++count_;
}

void ResponseTimes::Clear() {
    std::fill(bins_.begin(), bins_.end(), 0);
    count_ = 0;
    min_ = max_ = -1;
}

double ResponseTimes::Quantile(double q) const {
    if (count_ == 0) return -1;
    // The smallest sample with at least q of all samples at or below it.
    const long rank = std::max(1L, static_cast<long>(std::ceil(q * static_cast<double>(count_))));
    // Counts upwards through the bins until the rank is reached. For samples 10.02, 12.34 and 30
    // with q = 0.5 the rank is ceil(1.5) = 2, reached in bin 123, so the result is 12.4.
    long seen = 0;
    for (int b = 0; b < kBins; ++b) {
        seen += bins_[static_cast<std::size_t>(b)];
        // The clamp keeps a bin's edge from passing the real extremes: a single sample of 12.34
        // gives 12.34, not 12.4.
        if (seen >= rank) return std::clamp(UpperEdge(b), min_, max_);
    }
    return max_;
}

void LinkStatistics::Reset() {
    *this = LinkStatistics();
}

void LinkStatistics::Add(const FrameRecord& record) {
    switch (record.direction) {
        case FrameDirection::Sent:
            ++transactions_;
            // Step 0 opens a new poll pass. Writes carry step -1 and count as transactions only.
            if (record.step == 0) {
                ++passes_;
                passStarts_.push_back(record.elapsedMs);
                // Drops starts that have left the window so the list stays short, but keeps the
                // newest two whatever their age; PassesPerSecond checks the age again when it
                // reads.
                while (passStarts_.size() > 2 && passStarts_.front() < record.elapsedMs - kPassWindowMs)
                    passStarts_.pop_front();
            }
            break;
        case FrameDirection::Received:
            // The outcome's numeric value is the index, so outcomes_ needs a slot for each
            // enumerator.
            ++outcomes_[static_cast<std::size_t>(record.outcome)];
            // An unknown time is -1 and must stay out, or it would become the minimum.
            if (record.outcome == FrameOutcome::Accepted && record.responseMs >= 0)
                responses_.Add(record.responseMs);
            if (record.outcome == FrameOutcome::Exception) {
                // Requests whose register cannot be read share the key -1. The code kept is that
                // of the latest refusal, while the count covers them all.
                RefusedRegister& r = refused_[RequestRegister(record.request, record.ascii)];
                r.code = record.exceptionCode;
                ++r.count;
            }
            break;
        case FrameDirection::Port:
            break;
    }
}

// Cancelled and Unrequested are left out: the first is a closed connection, the second belongs to
// no transaction.
long LinkStatistics::Failures() const {
    long n = 0;
    for (FrameOutcome o : {FrameOutcome::Timeout, FrameOutcome::Checksum, FrameOutcome::WrongAddress,
                           FrameOutcome::Mismatch, FrameOutcome::Exception})
        n += Count(o);
    return n;
}

// Divides the intervals between pass starts, not the passes, by the time they span: starts at
// 1000, 1500, 2000 and 2500 with nowMs 3000 give 3 * 1000 / 1500 = 2 per second.
double LinkStatistics::PassesPerSecond(double nowMs) const {
    // Only the passes begun within the window count; a stalled poll reads 0, not its old rate.
    std::size_t first = 0;
    while (first < passStarts_.size() && passStarts_[first] < nowMs - kPassWindowMs)
        ++first;
    const std::size_t n = passStarts_.size() - first;
    // A single start has no interval to measure.
    if (n < 2) return 0;
    const double span = passStarts_.back() - passStarts_[first];
    return span > 0 ? static_cast<double>(n - 1) * 1000.0 / span : 0;
}

QString LinkStatistics::ShortText(double nowMs) const {
    // Failure kinds that did not happen are left out: the line must fit beside the messages.
    QStringList parts;
    parts << QCoreApplication::translate("Monitor", "交易 %1").arg(transactions_)
          << QCoreApplication::translate("Monitor", "接受 %1").arg(Accepted());
    const std::pair<FrameOutcome, const char*> kinds[] = {
        {FrameOutcome::Timeout, QT_TRANSLATE_NOOP("Monitor", "超时")},
        {FrameOutcome::Checksum, QT_TRANSLATE_NOOP("Monitor", "校验错误")},
        {FrameOutcome::WrongAddress, QT_TRANSLATE_NOOP("Monitor", "站号不符")},
        {FrameOutcome::Mismatch, QT_TRANSLATE_NOOP("Monitor", "与请求不符")},
        {FrameOutcome::Exception, QT_TRANSLATE_NOOP("Monitor", "异常")}};
    for (const auto& [outcome, name] : kinds)
        if (Count(outcome) > 0)
            parts << QStringLiteral("%1 %2")
                         .arg(QCoreApplication::translate("Monitor", name))
                         .arg(Count(outcome));
    parts << QCoreApplication::translate("Monitor", "响应 最短 %1 中位 %2 p99 %3 最长 %4 ms")
                 .arg(Ms(responses_.Min()), Ms(responses_.Quantile(0.5)), Ms(responses_.Quantile(0.99)),
                      Ms(responses_.Max()));
    parts << QCoreApplication::translate("Monitor", "%1 轮/秒").arg(PassesPerSecond(nowMs), 0, 'f', 1);
    // This is the number of different registers refused, not of refusals.
    if (!refused_.empty())
        parts << QCoreApplication::translate("Monitor", "拒绝 %1 个寄存器").arg(refused_.size());
    return parts.join(QStringLiteral("  "));
}

// Unlike ShortText, it lists the failure kinds even at zero and names each refused register.
QString LinkStatistics::LongText(double nowMs) const {
    QStringList lines;
    lines << QCoreApplication::translate("Monitor", "交易: %1").arg(transactions_);
    lines << QCoreApplication::translate("Monitor", "接受的回复: %1").arg(Accepted());
    lines << QCoreApplication::translate("Monitor",
                                         "超时: %1   校验错误: %2   站号不符: %3   与请求不符: %4   异常: %5")
                 .arg(Count(FrameOutcome::Timeout))
                 .arg(Count(FrameOutcome::Checksum))
                 .arg(Count(FrameOutcome::WrongAddress))
                 .arg(Count(FrameOutcome::Mismatch))
                 .arg(Count(FrameOutcome::Exception));
    lines << QCoreApplication::translate("Monitor", "响应时间 (ms): 最短 %1   中位 %2   p99 %3   最长 %4")
                 .arg(Ms(responses_.Min()), Ms(responses_.Quantile(0.5)), Ms(responses_.Quantile(0.99)),
                      Ms(responses_.Max()));
    lines << QCoreApplication::translate("Monitor", "实时轮询: %1 轮/秒")
                 .arg(PassesPerSecond(nowMs), 0, 'f', 1);
    QStringList refused;
    for (const auto& [reg, r] : refused_) {
        // The shared key -1 has no address to show.
        const QString name =
            reg < 0 ? QStringLiteral("?")
                    : QStringLiteral("0x") + QStringLiteral("%1").arg(reg, 4, 16, QLatin1Char('0')).toUpper();
        // A register 0x4700 refused three times with code 2 reads "0x4700 (02 非法数据地址, 3 次)".
        refused << QCoreApplication::translate("Monitor", "%1 (%2, %3 次)")
                       .arg(name, ExceptionCodeText(r.code))
                       .arg(r.count);
    }
    lines << QCoreApplication::translate("Monitor", "控制器拒绝的寄存器: %1")
                 .arg(refused.isEmpty() ? QCoreApplication::translate("Monitor", "无")
                                        : refused.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace krv
