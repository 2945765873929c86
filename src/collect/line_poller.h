// The schedule of one plant line: its stations polled in turn, one request outstanding on the line.
// Each visit to a station answering reads its live block (one pass, decoded by the live decoder into
// the station's ControllerModel), and the firmware version and a slice of the parameter block when
// they are due (at start, after the controller reports a change, after a write, when another channel
// layout shows). A station that stops answering ends its visit at the first time-out, so it costs the
// others at most one time-out (and the quiet after it) per round; after OfflineAfter such visits it is
// offline and only tried again every Retry seconds.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "collect/modbus_line.h"
#include "collect/plant_config.h"
#include "model/app_state.h"

namespace krv::collect {

// A set-value write asked for from outside (MQTT), already through the entry checks.
struct SetRequest {
    int channel = 1;
    uint16_t word = 0;  // the set value as the register holds it (1 decimal)
    QString id;         // the asker's own tag, given back with the result
    // Tries so far that went unanswered, and whether the controller already acknowledged the write
    // (then only the read-back is left to do).
    int unanswered = 0;
    bool acknowledged = false;
};

struct SetResult {
    SetRequest request;
    bool ok = false;
    QString error;                     // the operator's words when not ok
    std::optional<uint16_t> readBack;  // what the controller holds after the write
};

class Station {
public:
    Station(QString line, int address) : line_(std::move(line)), address_(address) {}

    const QString& Line() const { return line_; }
    int Address() const { return address_; }
    ControllerModel& Model() { return state_.model; }
    const ControllerModel& Model() const { return state_.model; }
    AppState& State() { return state_; }
    bool Online() const { return online_; }
    int64_t LastAnswerMs() const { return lastAnswerMs_; }
    // Some live value the poll asks for on this connection is not confirmed lately (or the station
    // is offline, or nothing live was asked yet). A live block the poll never asks for does not count:
    // step 5 of the alternate pass reads the temperature unit or the set values again, by the access
    // level, never both.
    bool Stale() const;

private:
    friend class LinePoller;
    QString line_;
    int address_;
    AppState state_;
    bool online_ = false;
    int misses_ = 0;  // visits in a row without an answer
    // Not answering since the start (or since it went offline) is told once; with what came instead,
    // when frames came that were no answer.
    bool silenceTold_ = false;
    QString wrongReply_;
    int64_t nextProbeMs_ = 0;  // offline: when to try again
    int64_t lastAnswerMs_ = -1;
    bool versionKnown_ = false;
    bool layoutFound_ = false;  // the channel layout has been read this connection
    bool readingParams_ = false;
    int paramStep_ = 0;
    std::deque<SetRequest> writes_;
    std::vector<bool> asked_ = std::vector<bool>(kBlockIdCount, false);  // by BlockId, this connection
};

class LinePoller : public QObject {
    Q_OBJECT

public:
    // Parameter steps read per visit: the parameter block is spread over several rounds, so a station
    // reading its parameters does not hold the others back for a whole block.
    static constexpr int kParamStepsPerVisit = 6;
    static constexpr int kSetTries = 3;  // a write, or its read-back, unanswered this often fails

    explicit LinePoller(const LineConfig& config, QObject* parent = nullptr);

    const LineConfig& Config() const { return config_; }
    std::vector<std::unique_ptr<Station>>& Stations() { return stations_; }
    Station* Find(int address);

    void Start();
    void Stop();
    bool PortOpen() const { return line_.IsOpen(); }

    // Queues a set-value write; the answer comes through onSetResult (at once when the station is
    // offline or locked at access level 4).
    void QueueSet(Station& station, const SetRequest& request);

    // Told on the event loop.
    std::function<void(Station&, bool online)> onOnline;
    std::function<void(Station&, const SetResult&)> onSetResult;
    std::function<void(const QString& message)> onProblem;  // the port could not be opened or was lost
    // A station that has not answered since the start, or since it went offline, once: what came in
    // place of its answer, if anything.
    std::function<void(const QString& message)> onNoAnswer;

    // Counts for the benchmark and the tests.
    long Transactions() const { return transactions_; }
    long TimeOuts() const { return timeouts_; }

private:
    enum class ItemKind { Probe, Version, Live, Param, Write, ReadBack };
    struct Item {
        ItemKind kind = ItemKind::Probe;
        int step = 0;
        SetRequest set = {};
    };

    void NextVisit();
    void PlanVisit(Station& s);
    void RunItem();
    void ItemDone(const TransactionResult& r);
    void EndVisit(bool answered);
    void SetOnline(Station& s, bool online);
    void PortOpened();
    void PortLost(const QString& reason);
    void FailWrites(Station& s, const QString& why);
    void FailPlannedWrites(const QString& why);
    // Counts an unanswered try of a write or its read-back; true while it has tries left.
    static bool TryAgainLater(SetRequest& request);
    int64_t Now() const;

    LineConfig config_;
    ModbusLine line_;
    std::vector<std::unique_ptr<Station>> stations_;
    size_t cursor_ = 0;
    Station* visiting_ = nullptr;
    std::deque<Item> plan_;
    Item current_;
    bool running_ = false;
    bool portReported_ = false;  // lost or not opened, and told so; not open since
    bool portOpened_ = false;    // open since the last Open: a failure now is a loss, not a refusal
    bool reopened_ = false;      // open again after a report, not told until it has carried a request
    QTimer wake_;
    QElapsedTimer clock_;
    long transactions_ = 0;
    long timeouts_ = 0;
};

// "1.90" from the version word 0x0190.
QString VersionText(uint16_t word);
// The controller's refusal in words.
QString ExceptionWords(int code);

}  // namespace krv::collect
