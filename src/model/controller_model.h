// The controller as the program knows it: typed values per channel and for the whole controller, each
// with the time it was last refreshed. The decoders fill it from the poll blocks; the window's
// presenters, the recorder and any other listener read it when they are told that a block was decoded,
// that a live pass ended, that values went stale or fresh, or that the connection changed. No widget
// and no window field is known here.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "model/poll_blocks.h"

namespace krv {

class ControllerModel;

// When a value was last refreshed from the controller.
struct Stamp {
    int64_t monoMs = -1;  // steady clock in ms (the model's clock); -1: never refreshed
    int64_t utcMs = 0;    // wall clock in ms since 1970 UTC, taken once per live pass
    bool Known() const { return monoMs >= 0; }
};

template <typename T>
struct Stamped {
    T value{};
    Stamp at;
};

// A measured or set value as the controller gives it: a signed word with fixed decimals, or in its place
// a status code 0x8000..0x8FFF that names an error (sensor open, channel off, ...).
struct Reading {
    uint16_t word = 0;
    int decimals = 1;
    bool IsStatus() const { return word >= 0x8000 && word <= 0x8FFF; }
    // The number; NaN while a status code stands in its place.
    double Value() const {
        if (IsStatus()) return std::nan("");
        return static_cast<int16_t>(word) / std::pow(10.0, decimals);
    }
};

struct Lamps {
    bool output1 = false;
    bool output2 = false;
    bool alarm1 = false;
    bool alarm2 = false;  // only the four- and three-channel layouts have it
    bool autoTuning = false;
};

// Program progress of a channel, as the alternate passes bring it in (words as read).
struct ProgramProgress {
    int pattern = 0;
    int step = 0;
    uint16_t setValue = 0;  // 1 decimal
    int remainSeconds = 0;
    int remainMinutes = 0;
};

// The parameter block of one channel, as read (words with their decimals). Alarm modes, limits and
// delays are by alarm slot: with the four-channel layout slot c + 4 holds the second alarm of channel c.
struct ChannelParameters {
    Stamped<int> inputType;  // index of the input-type list
    Stamped<Reading> rangeHigh, rangeLow, inputOffset;
    Stamped<Reading> proportionalBand, integralTime, derivativeTime, integralOffset, pdOffset;
    Stamped<Reading> cycleTime1, cycleTime2, outputHigh, outputLow, deadBand, coolingCoefficient;
    Stamped<Reading> hysteresis1, hysteresis2;
    Stamped<int> startPattern, startStep;
    Stamped<int> alarmMode;  // index of the alarm-mode list (reg::kAlarmModeCT: heater current)
    Stamped<Reading> alarmHigh, alarmLow, alarmDelay;
    Stamped<Reading> manualOutput1, manualOutput2;  // 0.1 %
    Stamped<Reading> setValue;                      // the set value as the parameter block reads it
    Stamped<Reading> tuneHigh, tuneLow, proportionalFactor, eventSetting;
};

struct ChannelValues {
    Stamped<Reading> pv;               // measured value or status code
    Stamped<Reading> sv;               // set value (main passes)
    Stamped<uint16_t> output1;         // 0.1 % steps
    Stamped<uint16_t> output2;         // 0.1 % steps
    Stamped<Lamps> lamps;              // main passes
    Stamped<int> runState;             // word as read: 0 stop, 1 run, 2 end, 3 hold, 5 stopped program
    Stamped<int> controlMethod;        // 0 PID, 1 on/off, 2 manual, 3 program
    Stamped<int> output1Mode;          // 0 heating, 1 cooling, 2 linear
    Stamped<int> output2Mode;          // 0 heating, 1 cooling, 2 alarm
    Stamped<int> autoTuning;           // 0: not tuning
    Stamped<ProgramProgress> program;  // alternate passes
    Stamped<bool> switchedOff;         // from the channel switch-off mask
    ChannelParameters params;          // the parameter block

    double Output1Percent() const { return output1.value / 10.0; }
    double Output2Percent() const { return output2.value / 10.0; }
};

// The password registers as the controller last answered them.
struct PasswordValues {
    Stamped<int> levelSelect;  // level whose code the password dialog changes
    // State of a password change: 2 the controller asks for the code again, 3 the change was taken, 4 a
    // reset is required; anything else leaves the dialog as it is.
    Stamped<int> changeState;
    Stamped<int> unlockLevel;
    Stamped<int> unlocked;  // 1: the password dialog opens; 0: locked (a wrong unlock password reads 0)
    std::array<Stamped<uint16_t>, 8>
        levelCodes{};  // levels 1..8 at index 0..7; 0: the level cannot be unlocked
};

// The calibration block as read: each register's word by its row (PollBlock::index 0..12; the
// calibration dialog's table says whether a word is whole counts, tenths or a hex word), with the
// function options and the state of a factory command among them.
struct CalibrationValues {
    std::array<Stamped<uint16_t>, 13> words{};
    Stamped<uint16_t> functionOptions;  // bit 0 SPEC, 1 EVT, 2 CT, 3 PSAVE
    Stamped<uint16_t> commandState;     // above reg::kCalibCommandDone once a factory command has finished
};

// The pattern set as the controller last gave it (patterns 0..7, steps 0..7), one stamp per block read.
struct PatternValues {
    Stamped<std::array<int, 8>> maxSteps;    // last step of pattern 0..7
    Stamped<std::array<int, 8>> execCounts;  // how often pattern 0..7 runs
    Stamped<std::array<int, 8>> links;       // the pattern that follows pattern 0..7
    std::array<Stamped<std::array<int, 8>>, 8>
        setValues{};                                     // [pattern]: set value of step 0..7, tenths, signed
    std::array<Stamped<std::array<int, 8>>, 8> times{};  // [pattern]: time of step 0..7, minutes
};

struct ModelClock {
    std::function<int64_t()> monotonicMs;  // empty: the steady clock
    std::function<int64_t()> utcMs;        // empty: the system clock
};

// Told what changed; every call has a do-nothing default. Listeners are called in the order they
// subscribed (the window's presenters first) and must not send anything to the controller.
class ModelListener {
public:
    virtual ~ModelListener() = default;
    // A block's words were decoded into the model.
    virtual void OnBlockDecoded(const PollBlock& /*block*/, const ControllerModel& /*model*/) {}
    // The live block of a pass (steps 0..6) has been read; values it did not bring keep their stamps.
    virtual void OnLivePass(const ControllerModel& /*model*/) {}
    // Some block went stale or became fresh again (see IsStale), or the controller fell silent (its last
    // kStaleMisses requests unanswered) or answered again.
    virtual void OnFreshnessChanged(const ControllerModel& /*model*/) {}
    // Connected or disconnected (after a disconnect every value is stale).
    virtual void OnConnectionChanged(const ControllerModel& /*model*/) {}
};

class ControllerModel {
public:
    // A block whose last this many requests went unanswered is stale.
    static constexpr int kStaleMisses = 3;

    // A copy or an assignment (a fresh state in a test) takes the listeners along.
    ControllerModel();

    // --- what the controller holds -----------------------------------------------------------------
    // Channels 1..8 (index 0 unused).
    const ChannelValues& Channel(int c) const { return channels_[static_cast<size_t>(c)]; }
    ChannelValues& Channel(int c) { return channels_[static_cast<size_t>(c)]; }
    // Heater currents of the alarm slots 1..4 (1 decimal; index 0 unused).
    std::array<Stamped<Reading>, 5> heaterCurrents{};

    // Layout: how many channels the controller has, found from the measured values' status codes.
    int channelCount = 8;
    bool noGroupB = false;     // some channel reported 0x8003
    bool shortLayout = false;  // channel 8 reported 0x8007
    // The last measured-value block ran the layout check on channel 8's status code (the window hides
    // what the layout lacks then).
    bool layoutCheckedInLastBlock = false;

    Stamped<int> accessLevel;           // 0..4
    bool accessLevelChanged = false;    // in the last access-level block
    Stamped<uint16_t> firmwareVersion;  // 0x0190 = 1.90
    Stamped<bool> celsius;              // temperature unit (read at access level 0 only)
    Stamped<bool> parametersChanged;    // the controller's change indicator
    Stamped<int> channelOffMask;        // bit c - 1: channel c switched off
    PasswordValues password;            // the password block
    CalibrationValues calibration;      // the calibration block
    PatternValues patterns;             // the pattern set of the last program read

    // Every word read, by register address (the live registers included): what a backup or a compare
    // needs. A register read in two blocks holds the later reading.
    const Stamped<uint16_t>* Register(uint16_t reg) const;
    // The word of a parameter block for channel or alarm slot 1..8 (nullptr when never read).
    const Stamped<uint16_t>* Parameter(BlockId block, int slot) const;

    // --- connection and freshness -------------------------------------------------------------------
    bool Connected() const { return connected_; }
    // The last accepted reply of any kind; its utcMs says since when the controller has not answered.
    Stamp LastAnswer() const { return lastAnswer_; }
    // Requests sent since the last accepted reply.
    int UnansweredRequests() const { return unanswered_; }
    // The values of a block are stale when the connection is down, when the block has not been read
    // since the connection opened, when the controller has not answered the last kStaleMisses requests
    // of any kind, when the last kStaleMisses requests of the block went unanswered, or, for
    // a block read only on demand (parameters, passwords, calibration, patterns, version), when the live
    // measured values are stale: such a value stands as long as the controller keeps answering and does not
    // report a change.
    bool IsStale(BlockId block) const;
    // Any block the window shows stale (the live block or the parameters).
    bool AnyStale() const;
    int64_t NowMs() const;

    // --- listeners ----------------------------------------------------------------------------------
    void AddListener(ModelListener* listener);
    void RemoveListener(ModelListener* listener);
    void SetClock(ModelClock clock) { clock_ = std::move(clock); }

    // --- what the schedule and the decoders tell ----------------------------------------------------
    void ConnectionOpened();
    void ConnectionClosed();
    void BlockRequested(const PollBlock& block);
    // A write went out (it is answered like a read; while it is repeated no read goes out).
    void WriteRequested();
    void ReplyAccepted();
    // A block's decoding begins: the stamp its values get (a measured-value block starts a pass and takes
    // the wall clock again).
    Stamp BeginBlock(const PollBlock& block);
    // Records the words of a block by register, with the stamp of BeginBlock, and publishes the block
    // (and the live pass after its last block).
    void BlockDecoded(const PollBlock& block, const uint16_t* words, int count);
    // The controller refused a block (an exception reply: a register it lacks). Its values stay as they
    // were and go stale; where it is the pass's last block, the pass ends all the same.
    void BlockRefused(const PollBlock& block);

private:
    void PassEnded();
    Stamp StampNow();
    void NotifyFreshnessIfChanged();
    std::vector<bool> StaleSet() const;

    std::array<ChannelValues, 9> channels_{};
    std::unordered_map<uint16_t, Stamped<uint16_t>> registers_;
    std::vector<ModelListener*> listeners_;
    ModelClock clock_;
    bool connected_ = false;
    Stamp lastAnswer_;
    int unanswered_ = 0;
    int64_t passUtcMs_ = 0;
    int64_t passMonoMs_ = -1;
    // Requests of each block since it was last decoded.
    std::vector<int> misses_;
    // Decoded since the connection opened.
    std::vector<bool> refreshed_;
    Stamp current_;
    std::vector<bool> lastStale_;
    bool lastSilent_ = false;  // the last kStaleMisses requests unanswered, as last told
};

}  // namespace krv
