// krvsim::Controller: a KRV multi-channel temperature controller as seen through its registers, for
// use inside a process (tests attach it as the far end of a fake serial port) and behind the krvsim
// program's pseudo-terminal. It keeps no threads and no event loop: the caller owns the clock.
//
//   krvsim::Options options;                 // layout, settings word, faults, model, codes
//   krvsim::LoadCodeFile(path, options.codes);  // the fixed codes live in a settings file
//   krvsim::Controller sim(options, nowMs);
//   sim.Receive(bytesFromMaster, nowMs);     // request bytes as they arrive
//   sim.Advance(nowMs);                      // runs the thermal model, timers and RTU silence
//   for (auto& e : sim.TakeDue(nowMs)) ...   // reply bytes whose time has come, in order
//   sim.NextEventMs();                       // when something falls due next, for a sleeping caller
//
// Instead of TakeDue a sink (SetSink) receives every piece as soon as it is due, at the end of each
// Receive or Advance. Times are milliseconds of the caller's clock; the model runs Options::model.speed
// model seconds per second of it. Without pacing, faults or turnaround a reply is due at once.
//
// Protocol: Modbus ASCII or RTU as its settings word says, functions 03 (1..125 registers) and 06.
// Exception 01 for another function, 02 for a register it does not have (or cannot write), 03 for a
// value it refuses. No reply to another slave address, to a bad LRC or CRC, while its settings differ
// from the far end's line (SetPeerLine), or during the silence after a power reset. Address 0 with
// function 06 is a broadcast: carried out, not answered.
//
// Direct access for tests: Holding / SetHolding (SetHolding of a parameter register, read block or
// write base, changes the parameter without checks; computed registers such as PV are overwritten
// at the next update), InjectStatus, SetHeaterAmps, SetTemperature, Stats.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel_model.h"
#include "comm_settings.h"
#include "counters.h"
#include "fault_injector.h"
#include "input_types.h"
#include "options.h"
#include "password_lock.h"
#include "register_layout.h"
#include "request_assembler.h"

namespace krvsim {

// The far end's line as the port reports it. On a pseudo-terminal only the baud rate and the stop
// bits are kept by the kernel, so data bits and parity are compared only when framingKnown is set.
struct PeerLine {
    int baud = 38400;
    int stopBits = 1;
    int dataBits = 8;
    krvsim::Parity parity = krvsim::Parity::None;
    bool framingKnown = false;
};

class Controller {
public:
    explicit Controller(const Options& options, int64_t nowMs = 0);

    // Times may carry fractions of a millisecond (krvsim's clock has microseconds).
    void Receive(std::string_view bytes, double nowMs);
    void Advance(double nowMs);
    std::vector<Emission> TakeDue(double nowMs);
    std::optional<int64_t> NextEventMs() const;  // rounded up to the millisecond
    std::optional<double> NextEventAtMs() const;
    // The far end went away: replies not yet sent and a half-received request are dropped.
    void DropPending();

    void SetSink(std::function<void(std::string)> sink) { sink_ = std::move(sink); }
    // Frame log, one line per event ("rx ...", "tx ...", "ignored ..."); code values are masked.
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    void SetPeerLine(std::optional<PeerLine> line) { peer_ = line; }

    uint16_t Holding(uint16_t reg) const { return regs_[reg]; }
    void SetHolding(uint16_t reg, uint16_t value);
    // A status code shown instead of channel c's measured value (0x8000..0x8FFF); 0 clears it. While
    // it stands the channel's outputs are off.
    void InjectStatus(int channel, uint16_t code);
    void SetHeaterAmps(int channel, double amps);
    void SetTemperature(int channel, double celsius);
    double Temperature(int channel) const;
    const ChannelModel& Channel(int channel) const { return channels_[channel - 1]; }

    const Counters& Stats() const { return counters_; }
    CommSettings Settings() const { return settings_; }
    bool Resetting(int64_t nowMs) const { return resetUntilMs_ && nowMs < *resetUntilMs_; }
    bool ChannelExists(int channel) const;
    bool SlotExists(int slot) const;

private:
    enum class WriteResult { Ok, NoRegister, Refused };

    void Handle(const RequestFrame& frame, double nowMs);
    std::string Execute(std::string_view adu, int64_t nowMs, bool broadcast);
    // Whether the reply to this request is one of the late register's late ones.
    bool LateFor(std::string_view adu);
    std::string ReadRegisters(std::string_view adu);
    WriteResult Write(uint16_t reg, uint16_t value, bool unlocked, int64_t nowMs);
    WriteResult WriteParam(const ParamRule& rule, int channel, uint16_t value, bool checked);
    WriteResult WriteCalibration(uint16_t reg, uint16_t value, int64_t nowMs);
    WriteResult WritePattern(uint16_t reg, uint16_t value, bool checked);
    void StepModel(int64_t nowMs);
    void RunTimers(int64_t nowMs);
    void Refresh();
    void Deliver(double nowMs);
    void Queue(std::vector<Emission> emissions);
    void ApplySettings(uint16_t word);
    void FactoryRestore();
    void PowerReset();
    ChannelParams ParamsFor(int channel) const;
    PatternTables Tables() const;
    int16_t Signed(uint16_t reg) const { return static_cast<int16_t>(regs_[reg]); }
    uint16_t PvWord(int channel) const;
    // The sensor span of channel index 0..7 in the unit shown, tenths.
    SensorSpan SpanShown(int index) const;
    void Log(const std::string& line);
    void LogFrame(const char* direction, std::string_view adu, uint16_t readStart);

    Options options_;
    CommSettings settings_;
    RequestAssembler assembler_;
    FaultInjector faults_;
    Counters counters_;
    std::unique_ptr<std::array<uint16_t, 65536>> regsStore_;
    std::array<uint16_t, 65536>& regs_;
    std::vector<ChannelModel> channels_;
    PasswordLock lock_;
    std::array<uint16_t, 8> injected_{};
    std::vector<Emission> queue_;
    std::function<void(std::string)> sink_;
    std::function<void(const std::string&)> log_;
    std::optional<PeerLine> peer_;

    int64_t lastAdvanceMs_;
    double modelCarry_ = 0.0;
    bool unlockArmed_ = false;
    bool changeIndicator_ = false;
    uint16_t calibStatus_ = 0;
    std::optional<int64_t> adjustDoneMs_;
    std::optional<int64_t> resetUntilMs_;
    std::optional<uint16_t> pendingSettings_;
    bool pendingPowerReset_ = false;
    uint16_t lastReadStart_ = 0;
    int lateRepliesPlayed_ = 0;
    bool flickerUp_ = false;
};

}  // namespace krvsim
