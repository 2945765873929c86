// The settings a controller file holds: every operator-writable parameter, in the order a restore
// writes them, with the block it is read from, where it is written and how its word reads. Also where
// a per-channel or per-alarm value sits in a controller of a given layout.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "model/poll_blocks.h"

namespace krv::backup {

enum class Scope : uint8_t {
    Controller,  // one register for the whole controller
    Channel,     // one register per channel, channel c at base + c - 1
    Alarm,       // one register per alarm slot: alarm 1 of channel c, or alarm 2 (layouts without group B)
};

enum class Form : uint8_t {
    Signed,  // two's complement with `decimals` places
    Code,    // unsigned list index or code
    Mask,    // bit mask
};

struct ParameterSpec {
    const char* name;  // the key in a controller file: "range_high"
    BlockId block;     // the poll block that reads it
    uint16_t readBase;
    uint16_t writeBase;
    Scope scope;
    Form form;
    int decimals = 0;
};

// In write order: the temperature unit and the input type change what the limits and set values mean,
// so they go first; range limits before the set value; the start pattern and step last.
std::span<const ParameterSpec> Parameters();
const ParameterSpec* FindParameter(const QString& name);

// Layout facts as the controller reports them: 8 and 6 channels have group B, 4 and 3 do not; only
// without group B does a channel have a second alarm (in the slot of channel c + 4).
bool ValidLayout(int channels);
bool HasGroupB(int channels);
int AlarmsPerChannel(int channels);

// The register offset (0..7) of a value in a controller of that layout; nullopt when the layout has no
// such channel or alarm. channel is 0 for a controller-wide value; alarm 1 or 2 for an alarm value.
std::optional<int> SlotOffset(const ParameterSpec& spec, int channels, int channel, int alarm);

// The number a word stands for (signed with decimals, or the code) and back. WordOfValue gives nullopt
// for a value the word cannot carry or that has more decimals than the register.
double ValueOfWord(const ParameterSpec& spec, uint16_t word);
std::optional<uint16_t> WordOfValue(const ParameterSpec& spec, double value);
// The value as the window shows it: "47.5", "3".
QString ValueText(const ParameterSpec& spec, uint16_t word);

}  // namespace krv::backup
