// What the recorder stores of one completed live pass: per channel the measured and set value, both
// outputs, the lamps, run state, control method and program position, each with whether this pass
// refreshed it; the temperature unit those values are in; and, per connection, who was on the line and
// how.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace krv {

constexpr int kRecordChannels = 8;

// Which values of a channel this pass brought from the controller; a value without its bit is the last
// one known (or none at all) and is never drawn or exported as a reading.
enum FreshBit : uint16_t {
    kFreshPv = 1 << 0,
    kFreshSv = 1 << 1,
    kFreshOut1 = 1 << 2,
    kFreshOut2 = 1 << 3,
    kFreshLamps = 1 << 4,
    kFreshRunState = 1 << 5,
    kFreshMethod = 1 << 6,
    kFreshProgram = 1 << 7,
};

// Lamp bits as the controller reports them.
enum LampBit : uint16_t {
    kLampAt = 0x80,
    kLampOut1 = 0x40,
    kLampOut2 = 0x20,
    kLampAlarm1 = 0x10,
    kLampAlarm2 = 0x02,
};

struct ChannelSample {
    bool present = false;              // the controller's layout has this channel
    std::optional<int> pv;             // tenths of a degree; none while the channel reports a status
    std::optional<uint16_t> pvStatus;  // 0x8000..0x8FFF in place of a measured value
    std::optional<int> sv;             // tenths of a degree (the program's set value while it runs)
    std::optional<int> out1;           // tenths of a percent, signed (0..1000 in normal running)
    std::optional<int> out2;
    std::optional<int> lamps;     // LampBit
    std::optional<int> runState;  // 0 stop, 1 run, 2 end, 3 hold, 5 program stopped
    std::optional<int> method;    // 0 PID, 1 on/off, 2 manual, 3 program
    std::optional<int> pattern;   // running pattern and step while a program runs
    std::optional<int> step;
    std::optional<int> remainSeconds;  // of the running step
    uint16_t fresh = 0;                // FreshBit

    bool ProgramRunning() const { return method == 3 && (runState == 1 || runState == 3); }
};

// The unit of the measured and set values. Mixed is a summary's or a chart column's of passes in both
// units; a pass itself is in one or in none known (the controller's unit not read on this connection).
enum class TempUnit : int8_t { Unknown, Celsius, Fahrenheit, Mixed };

// Whether readings in the two units cannot be drawn or taken as one (an unknown unit goes with either).
inline bool UnitsClash(TempUnit a, TempUnit b) {
    return a != TempUnit::Unknown && b != TempUnit::Unknown && a != b;
}

struct LiveSample {
    int64_t utcMs = 0;  // when the pass completed, milliseconds since 1970 UTC
    TempUnit unit = TempUnit::Unknown;
    std::array<ChannelSample, kRecordChannels> channels{};  // channel c at index c - 1
};

// The connection a run of samples belongs to.
struct ConnectionInfo {
    QString port;
    int address = 0;
    std::optional<int> firmware;  // the version word, once read
    int baud = 0;
    int dataBits = 8;
    QString parity;  // "N", "E" or "O"
    int stopBits = 1;
    QString framing;  // "ASCII" or "RTU"
};

}  // namespace krv
