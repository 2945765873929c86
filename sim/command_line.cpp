#include "command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "code_file.h"
#include "comm_settings.h"

namespace krvsim {

namespace {

// A point in every locale: strtod would want a comma where the process runs under a German one.
std::optional<double> ParseReal(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // "nan" passes every range check below and would carry into the model's temperatures.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

template <size_t N, typename T>
bool ParseList(const std::string& text, long long low, long long high, std::array<T, N>& out) {
    std::stringstream in(text);
    std::string item;
    size_t n = 0;
    while (std::getline(in, item, ',')) {
        const auto value = ParseNumber(item);
        if (!value || *value < low || *value > high || n >= N) return false;
        out[n++] = static_cast<T>(*value);
    }
    return n == N;
}

}  // namespace

void CommandLine::ApplyCodeOverrides(Codes& codes) const {
    if (unlock) codes.unlock = unlock;
    if (restore) codes.restore = restore;
    if (clearAdjust) codes.clearAdjust = clearAdjust;
    if (passwordReset) codes.passwordReset = passwordReset;
    if (levelCodes) codes.levelCodes = *levelCodes;
    if (levelGrants) codes.levelGrants = *levelGrants;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
    CommandLine cl;
    Options& o = cl.options;
    o.delivery = Delivery::Byte;  // krvsim's clock has microseconds
    std::optional<int> address;
    std::optional<bool> rtu;
    bool settingsGiven = false;
    bool lateRateGiven = false;
    std::string failure;

    auto number = [&](const std::string& v, long long low, long long high, auto& target) {
        const auto n = ParseNumber(v);
        if (!n || *n < low || *n > high) return false;
        target = static_cast<std::remove_reference_t<decltype(target)>>(*n);
        return true;
    };
    auto real = [&](const std::string& v, double low, double high, double& target) {
        const auto n = ParseReal(v);
        if (!n || *n < low || *n > high) return false;
        target = *n;
        return true;
    };
    auto word = [&](const std::string& v, std::optional<uint16_t>& target) {
        uint16_t w = 0;
        if (!number(v, 0, 0xFFFF, w)) return false;
        target = w;
        return true;
    };

    // Options that take a value.
    const std::map<std::string, std::function<bool(const std::string&)>> valued = {
        {"--channels",
         [&](const std::string& v) {
             return number(v, 3, 8, o.channels) &&
                    (o.channels == 8 || o.channels == 6 || o.channels == 4 || o.channels == 3);
         }},
        {"--settings",
         [&](const std::string& v) {
             settingsGiven = true;
             return number(v, 0, 0xFFFF, o.settingsWord);
         }},
        {"--address",
         [&](const std::string& v) {
             int a = 0;
             if (!number(v, 1, 247, a)) return false;
             address = a;
             return true;
         }},
        {"--version-word", [&](const std::string& v) { return number(v, 0, 0xFFFF, o.versionWord); }},
        {"--access-level", [&](const std::string& v) { return number(v, 0, 4, o.startAccessLevel); }},
        {"--speed", [&](const std::string& v) { return real(v, 0.001, 1e6, o.model.speed); }},
        {"--ambient", [&](const std::string& v) { return real(v, -50, 100, o.model.ambient); }},
        {"--heater-gain", [&](const std::string& v) { return real(v, 1, 2000, o.model.heaterGain); }},
        {"--cooler-gain", [&](const std::string& v) { return real(v, 0, 1000, o.model.coolerGain); }},
        {"--tau", [&](const std::string& v) { return real(v, 1, 100000, o.model.timeConstant); }},
        {"--heater-amps", [&](const std::string& v) { return real(v, 0, 3000, o.model.heaterAmps); }},
        {"--at-seconds", [&](const std::string& v) { return real(v, 1, 100000, o.model.autoTuneSeconds); }},
        {"--turnaround", [&](const std::string& v) { return number(v, 0, 60000, o.turnaroundMs); }},
        {"--deliver",
         [&](const std::string& v) {
             if (v == "byte")
                 o.delivery = Delivery::Byte;
             else if (v == "ms")
                 o.delivery = Delivery::Millisecond;
             else if (v == "whole")
                 o.delivery = Delivery::Whole;
             else
                 return false;
             return true;
         }},
        {"--drop", [&](const std::string& v) { return real(v, 0, 1, o.faults.dropRate); }},
        {"--corrupt", [&](const std::string& v) { return real(v, 0, 1, o.faults.corruptRate); }},
        {"--late", [&](const std::string& v) { return number(v, 0, 600000, o.faults.lateMs); }},
        {"--late-rate",
         [&](const std::string& v) {
             lateRateGiven = true;
             return real(v, 0, 1, o.faults.lateRate);
         }},
        {"--late-reg", [&](const std::string& v) { return number(v, 0, 0xFFFF, o.faults.lateRegister); }},
        {"--late-times", [&](const std::string& v) { return number(v, 0, 1000000, o.faults.lateTimes); }},
        {"--wrong-address", [&](const std::string& v) { return real(v, 0, 1, o.faults.wrongAddressRate); }},
        {"--noise", [&](const std::string& v) { return real(v, 0, 1, o.faults.noiseRate); }},
        {"--split", [&](const std::string& v) { return real(v, 0, 1, o.faults.splitRate); }},
        {"--split-gap", [&](const std::string& v) { return number(v, 0, 60000, o.faults.splitGapMs); }},
        {"--exception-reg",
         [&](const std::string& v) { return number(v, 0, 0xFFFF, o.faults.exceptionRegister); }},
        {"--exception-code", [&](const std::string& v) { return number(v, 1, 255, o.faults.exceptionCode); }},
        {"--refuse-write",
         [&](const std::string& v) {
             uint16_t reg = 0;
             if (!number(v, 0, 0xFFFF, reg)) return false;
             o.faults.refusedWrites.push_back(reg);
             return true;
         }},
        {"--seed", [&](const std::string& v) { return number(v, 0, (1LL << 62), o.seed); }},
        {"--adjust-ms", [&](const std::string& v) { return number(v, 0, 600000, o.adjustMs); }},
        {"--reset-ms", [&](const std::string& v) { return number(v, 0, 600000, o.powerResetMs); }},
        {"--unlock-code", [&](const std::string& v) { return word(v, cl.unlock); }},
        {"--restore-code", [&](const std::string& v) { return word(v, cl.restore); }},
        {"--clear-adjust-code", [&](const std::string& v) { return word(v, cl.clearAdjust); }},
        {"--password-reset-code", [&](const std::string& v) { return word(v, cl.passwordReset); }},
        {"--level-codes",
         [&](const std::string& v) {
             std::array<uint16_t, 8> codes{};
             if (!ParseList(v, 0, 9999, codes)) return false;
             cl.levelCodes = codes;
             return true;
         }},
        {"--level-grants",
         [&](const std::string& v) {
             std::array<int, 8> grants{};
             if (!ParseList(v, 0, 4, grants)) return false;
             cl.levelGrants = grants;
             return true;
         }},
        {"--status",
         [&](const std::string& v) {
             const size_t eq = v.find('=');
             int channel = 0;
             uint16_t code = 0;
             if (eq == std::string::npos || !number(v.substr(0, eq), 1, 8, channel) ||
                 !number(v.substr(eq + 1), 0, 0xFFFF, code))
                 return false;
             cl.statuses.emplace_back(channel, code);
             return true;
         }},
        {"--defaults",
         [&](const std::string& v) {
             cl.defaultsPath = v;
             return !v.empty();
         }},
        {"--link",
         [&](const std::string& v) {
             cl.linkPath = v;
             return !v.empty();
         }},
        {"--duration", [&](const std::string& v) { return real(v, 0, 1e9, cl.durationSeconds); }},
    };
    const std::map<std::string, std::function<void()>> flags = {
        {"--ascii", [&] { rtu = false; }},
        {"--rtu", [&] { rtu = true; }},
        {"--flicker", [&] { o.model.flicker = true; }},
        {"--pace", [&] { o.pace = true; }},
        {"--log", [&] { cl.log = true; }},
        {"--quiet", [&] { cl.quiet = true; }},
        {"--help", [&] { cl.help = true; }},
        {"-h", [&] { cl.help = true; }},
        {"--version", [&] { cl.version = true; }},
        {"-v", [&] { cl.version = true; }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (auto flag = flags.find(name); flag != flags.end() && !value) {
            flag->second();
            continue;
        }
        const auto option = valued.find(name);
        if (option == valued.end()) {
            failure = "unknown option " + args[i];
            break;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                failure = name + " needs a value";
                break;
            }
            value = args[++i];
        }
        if (!option->second(*value)) {
            failure = "bad value for " + name + ": " + *value;
            break;
        }
    }
    if (!failure.empty()) {
        if (error) *error = failure;
        return std::nullopt;
    }
    if (o.faults.lateMs > 0 && !lateRateGiven && o.faults.lateRegister < 0) o.faults.lateRate = 1.0;
    CommSettings settings(o.settingsWord);
    if (address) settings = settings.WithAddress(*address);
    if (rtu) settings = settings.WithRtu(*rtu);
    // RTU carries 8 data bits: --rtu on the default word (7E1) takes its line with 8 (8E1); a word
    // given is kept as given.
    if (rtu.value_or(false) && !settingsGiven && settings.DataBits() == 7)
        settings = CommSettings(static_cast<uint16_t>(settings.Word() & ~0x80u));
    if (!settings.IsValid()) {
        if (error) *error = "settings word " + std::to_string(settings.Word()) + " is not a valid setting";
        return std::nullopt;
    }
    o.settingsWord = settings.Word();
    return cl;
}

std::string Usage() {
    return R"(usage: krvsim [options]
Simulates a KRV multi-channel temperature controller on a pseudo-terminal. The first line on stdout
is the path of the terminal; a summary line per second goes to stderr.

Controller:
  --channels 8|6|4|3      channel layout (8)
  --settings WORD         communication settings word (453: address 1, 7E1, 38400, ASCII)
  --ascii | --rtu         framing, overriding the settings word (--rtu alone: 8 data bits)
  --address N             slave address 1..247, overriding the settings word
  --version-word W        firmware version read at 0x47F1 (0x0190)
  --access-level N        access level at power-on, 0..4 (0)
  --status CH=CODE        status code shown instead of channel CH's value (repeatable)
Model:
  --speed X               model seconds per second (1)
  --ambient C             ambient temperature (25)
  --heater-gain C         rise above ambient at full heating (400)
  --cooler-gain C         fall below ambient at full cooling (150)
  --tau S                 time constant of channel 1, +10 % per further channel (300)
  --heater-amps A         heater current of channels 1..4 while heating (8)
  --at-seconds S          duration of auto-tuning in model seconds (120)
  --adjust-ms MS          how long an adjustment command keeps 0x4808 busy (1500)
  --reset-ms MS           silence after a power reset (1500)
  --flicker               each read of the measured values finds them a tenth up or down from the last
Codes (defaults from krvsim-defaults.ini beside the program):
  --defaults PATH         the code file to read
  --unlock-code W  --restore-code W  --clear-adjust-code W  --password-reset-code W
  --level-codes C1,..,C8  codes of password levels 1..8
  --level-grants A1,..,A8 access level each password level grants
Line:
  --pace                  send each byte at the line's speed, never before the request could have arrived;
                          in RTU only after the 3.5-character silence that ends a request
  --turnaround MS         pause before each reply (0)
  --deliver HOW           paced reply bytes leave one by one (byte, the default), those of each
                          millisecond together (ms), or the whole reply once carried (whole)
Faults (RATE is a chance per reply, 0..1):
  --drop RATE  --corrupt RATE  --wrong-address RATE  --noise RATE  --split RATE
  --split-gap MS          pause between the pieces of a split reply (20)
  --late MS               delay of a late reply; --late-rate RATE (1 when only --late is given)
  --late-reg REG          instead of by chance: the replies to requests that touch REG are late
  --late-times N          only the first N of those (0: every one)
  --exception-reg REG     answer any request that touches REG with an exception
  --exception-code C      the code of that exception (4)
  --refuse-write REG      refuse every write to REG with exception 03; reads answered (repeatable)
  --seed N                seed of the fault generator (1)
Program:
  --link PATH             make PATH a symbolic link to the terminal
  --duration S            stop after S seconds
  --log                   frame log on stderr
  --quiet                 no summary line
  -h, --help              this text
  -v, --version           the version
)";
}

std::string VersionText() {
    return "krvsim " KRV_VERSION;
}

}  // namespace krvsim
