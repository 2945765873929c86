/*
 * Holds the table of settable parameters and the arithmetic that ties it to registers and readable
 * values. SlotOffset turns a channel and alarm into a distance from a parameter's base registers,
 * or says that the layout has no such slot. ValueOfWord and WordOfValue convert between raw words
 * and numbers, and must stay inverses of each other, since the controller file stores both forms
 * and compares them on reading.
 */
#include "backup/parameter_catalogue.h"

#include <array>
#include <cmath>

#include "model/register_map.h"

namespace krv::backup {

namespace {

// Names are the keys in saved files, so renaming one makes older files fail as unknown. Row order
// is the sort order of an image. The size must follow the rows: one too many does not compile, one
// too few leaves a blank entry at the end.
constexpr std::array<ParameterSpec, 33> kParameters = {{
    {"temperature_unit", BlockId::TemperatureUnit, 0x10F0, 0x10F0, Scope::Controller, Form::Code},
    {"channel_switches", BlockId::ChannelSwitches, 0x47F6, 0x10F6, Scope::Controller, Form::Mask},
    {"input_type", BlockId::InputTypes, 0x47A0, 0x10A0, Scope::Channel, Form::Code},
    {"range_high", BlockId::RangeHigh, 0x4710, 0x1010, Scope::Channel, Form::Signed, 1},
    {"range_low", BlockId::RangeLow, 0x4718, 0x1018, Scope::Channel, Form::Signed, 1},
    {"input_offset", BlockId::InputOffsets, 0x4720, 0x1020, Scope::Channel, Form::Signed, 1},
    {"control_method", BlockId::ControlMethods, 0x47B8, 0x10B8, Scope::Channel, Form::Code},
    {"output1_mode", BlockId::Output1Modes, 0x47A8, 0x10A8, Scope::Channel, Form::Code},
    {"output2_mode", BlockId::Output2Modes, 0x47B0, 0x10B0, Scope::Channel, Form::Code},
    {"proportional_band", BlockId::ProportionalBands, 0x4728, 0x1028, Scope::Channel, Form::Signed, 1},
    {"integral_time", BlockId::IntegralTimes, 0x4730, 0x1030, Scope::Channel, Form::Signed, 0},
    {"derivative_time", BlockId::DerivativeTimes, 0x4738, 0x1038, Scope::Channel, Form::Signed, 0},
    {"integral_default", BlockId::IntegralOffsets, 0x4740, 0x1040, Scope::Channel, Form::Signed, 1},
    {"pd_offset", BlockId::PdOffsets, 0x4748, 0x1048, Scope::Channel, Form::Signed, 1},
    {"cycle_time1", BlockId::CycleTimes1, 0x47C8, 0x10C8, Scope::Channel, Form::Signed, 0},
    {"cycle_time2", BlockId::CycleTimes2, 0x47D0, 0x10D0, Scope::Channel, Form::Signed, 0},
    {"output_limit_low", BlockId::OutputLimitsLow, 0x4888, 0x4888, Scope::Channel, Form::Signed, 1},
    {"output_limit_high", BlockId::OutputLimitsHigh, 0x4880, 0x4880, Scope::Channel, Form::Signed, 1},
    {"dead_band", BlockId::DeadBands, 0x4758, 0x1058, Scope::Channel, Form::Signed, 1},
    {"p_coefficient", BlockId::CoolingCoefficients, 0x4750, 0x1050, Scope::Channel, Form::Signed, 2},
    {"hysteresis1", BlockId::Hysteresis1, 0x4760, 0x1060, Scope::Channel, Form::Signed, 1},
    {"hysteresis2", BlockId::Hysteresis2, 0x4768, 0x1068, Scope::Channel, Form::Signed, 1},
    {"analog_adjust_high", BlockId::AnalogTuneHigh, 0x4790, 0x1090, Scope::Channel, Form::Signed, 0},
    {"analog_adjust_low", BlockId::AnalogTuneLow, 0x4798, 0x1098, Scope::Channel, Form::Signed, 0},
    {"ratio", BlockId::ProportionalFactors, 0x47E8, 0x10E8, Scope::Channel, Form::Signed, 0},
    {"event_setting", BlockId::EventSettings, 0x1998, 0x1998, Scope::Channel, Form::Signed, 0},
    {"alarm_mode", BlockId::AlarmModes, 0x47C0, 0x10C0, Scope::Alarm, Form::Code},
    {"alarm_high", BlockId::AlarmHighLimits, 0x4780, 0x1080, Scope::Alarm, Form::Signed, 1},
    {"alarm_low", BlockId::AlarmLowLimits, 0x4788, 0x1088, Scope::Alarm, Form::Signed, 1},
    {"alarm_delay", BlockId::AlarmDelays, 0x4890, 0x1990, Scope::Alarm, Form::Signed, 0},
    {"set_value", BlockId::SetValueEdits, 0x4708, 0x1008, Scope::Channel, Form::Signed, 1},
    {"start_pattern", BlockId::StartPatterns, 0x4620, 0x4620, Scope::Channel, Form::Signed, 0},
    {"start_step", BlockId::StartSteps, 0x4628, 0x4628, Scope::Channel, Form::Signed, 0},
}};

}  // namespace

std::span<const ParameterSpec> Parameters() {
    return kParameters;
}

// The match is exact, case included. The pointer goes into the static table, so it stays valid and
// can be compared by address.
const ParameterSpec* FindParameter(const QString& name) {
    for (const ParameterSpec& p : kParameters)
        if (name == QLatin1String(p.name)) return &p;
    return nullptr;
}

bool ValidLayout(int channels) {
    return channels == 8 || channels == 6 || channels == 4 || channels == 3;
}

bool HasGroupB(int channels) {
    return channels > 4;
}

// Six and eight channels have one alarm each, three and four channels have two, so a parameter
// never needs more than eight registers.
int AlarmsPerChannel(int channels) {
    return HasGroupB(channels) ? 1 : 2;
}

// nullopt means that the layout has no such slot, while 0 is the first valid one. Channels and
// alarms count from 1; 0 stands for "none" and is required where the scope has no use for the
// number.
std::optional<int> SlotOffset(const ParameterSpec& spec, int channels, int channel, int alarm) {
    switch (spec.scope) {
        case Scope::Controller:
            if (channel != 0 || alarm != 0) return std::nullopt;
            return 0;
        case Scope::Channel:
            if (channel < 1 || channel > channels || alarm != 0) return std::nullopt;
            return channel - 1;
        case Scope::Alarm:
            if (channel < 1 || channel > channels || alarm < 1 || alarm > AlarmsPerChannel(channels))
                return std::nullopt;
            // Second alarms start at offset 4 whatever the channel count: channel 2, alarm 2 gives
            // 5, so alarm_high moves from 0x4780 and 0x1080 to 0x4785 and 0x1085. With more than
            // four channels offset 4 is the first alarm of channel 5, which is why a second alarm
            // is refused there.
            return alarm == 1 ? channel - 1 : channel + 3;
    }
    return std::nullopt;
}

double ValueOfWord(const ParameterSpec& spec, uint16_t word) {
    if (spec.form != Form::Signed) return word;
    // The word is read as two's complement before scaling: 0xFFF6 is -10, or -1.0 with one
    // decimal.
    return static_cast<int16_t>(word) / std::pow(10.0, spec.decimals);
}

// Refuses what a register cannot hold exactly instead of rounding it: 25.55 with one decimal
// scales to 255.5 and gives nullopt.
std::optional<uint16_t> WordOfValue(const ParameterSpec& spec, double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double scaled = spec.form == Form::Signed ? value * std::pow(10.0, spec.decimals) : value;
    const double whole = std::round(scaled);
    // The tolerance absorbs binary fractions: 0.57 times 100 comes out just under 57, and a plain
    // cast would cut it to 56.
    if (std::fabs(scaled - whole) > 1e-6) return std::nullopt;
    if (spec.form == Form::Signed) {
        if (whole < -32768 || whole > 32767) return std::nullopt;
        // Goes through int16_t because converting a negative double straight to an unsigned type
        // is undefined; -10 becomes 0xFFF6.
        return static_cast<uint16_t>(static_cast<int16_t>(whole));
    }
    if (whole < 0 || whole > 65535) return std::nullopt;
    return static_cast<uint16_t>(whole);
}

// Text for messages and tables; a mask is padded to at least two hex digits, so 5 shows as 0x05.
QString ValueText(const ParameterSpec& spec, uint16_t word) {
    if (spec.form == Form::Signed) return FormatRegValue(word, spec.decimals);
    if (spec.form == Form::Mask) return QStringLiteral("0x%1").arg(word, 2, 16, QLatin1Char('0'));
    return QString::number(word);
}

}  // namespace krv::backup
