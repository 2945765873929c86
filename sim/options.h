// Everything that shapes a simulated controller: its layout, its own communication settings, the
// thermal model, the fixed codes it expects, and the line faults it plays. Plain values, so tests and
// the command line fill them the same way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace krvsim {

// How paced reply bytes leave: each on its own the moment the line has carried it (on a clock of
// microseconds, as krvsim's), those of one millisecond together (a clock of whole milliseconds, as the
// tests' virtual one), or a whole piece at the moment its last byte would have been carried.
enum class Delivery { Millisecond, Byte, Whole };

// Faults played on the replies. A rate is the chance per reply (0..1), drawn from the seeded generator.
struct FaultOptions {
    double dropRate = 0.0;          // no reply at all
    double corruptRate = 0.0;       // one byte of the reply altered, so its check fails
    int lateMs = 0;                 // extra delay of a late reply
    double lateRate = 0.0;          // chance that a reply is late by lateMs
    int lateRegister = -1;          // a read covering it, or a write to it, is answered lateMs late
    int lateTimes = 0;              // that many times at most (0: every time)
    double wrongAddressRate = 0.0;  // reply from another slave address, with a correct check
    double noiseRate = 0.0;         // 1..4 stray bytes on the line ahead of the reply
    double splitRate = 0.0;         // reply written in 2 or 3 pieces with pauses between them
    int splitGapMs = 20;            // pause between the pieces of a split reply
    int exceptionRegister = -1;     // a read covering it, or a write to it, gets an exception
    uint8_t exceptionCode = 4;      // the code of that exception (4: slave device failure)
    // Writes to these registers are refused with exception 03, as a unit refuses a setting it does not
    // take (an option it lacks); reads of them are answered.
    std::vector<uint16_t> refusedWrites;
};

// The thermal model of every channel. Temperatures in degrees Celsius, times in seconds of model time.
struct ModelOptions {
    double speed = 1.0;              // model seconds per real second
    double ambient = 25.0;           // where an unheated channel settles
    double heaterGain = 400.0;       // rise above ambient at full heating output
    double coolerGain = 150.0;       // fall below ambient at full cooling output
    double timeConstant = 300.0;     // first-order lag of channel 1; channel c adds 10 % per channel
    double heaterAmps = 8.0;         // heater current while output 1 heats (channels 1..4)
    double autoTuneSeconds = 120.0;  // how long auto-tuning runs before it writes new PID values
    bool flicker = false;            // every read of the measured values finds them a tenth up or down
};

// The fixed codes the controller expects. An unset command code means the command is refused.
// A level code of 0 means that level cannot be unlocked. The values belong in a settings file
// (krvsim-defaults.ini), never in code.
struct Codes {
    std::optional<uint16_t> unlock;         // written to 0x47F1 before a calibration write
    std::optional<uint16_t> restore;        // 0x47F2: restore the factory settings
    std::optional<uint16_t> clearAdjust;    // 0x4809: clear the adjustment values
    std::optional<uint16_t> passwordReset;  // 0x47F2: reset the level codes
    std::array<uint16_t, 8> levelCodes{};   // codes of password levels 1..8, 0..9999
    // Access level that unlocking level n grants (0 = everything open, 4 = most restricted).
    std::array<int, 8> levelGrants{0, 1, 2, 3, 4, 4, 4, 4};
};

struct Options {
    int channels = 8;                           // layout: 8, 6, 4 or 3
    uint16_t settingsWord = 453;                // own communication settings (address 1, 7E1, 38400, ASCII)
    uint16_t versionWord = 0x0190;              // firmware version read at 0x47F1
    int startAccessLevel = 0;                   // access level at power-on and after a power reset
    Delivery delivery = Delivery::Millisecond;  // of paced bytes
    bool pace = false;        // send each byte at the line's speed, after the request's own wire time
                              // and, in RTU, the 3.5-character silence that ends a request
    int turnaroundMs = 0;     // pause between the end of a request and the reply
    uint64_t seed = 1;        // seed of the fault generator
    int adjustMs = 1500;      // how long an adjustment command keeps 0x4808 busy (real time)
    int powerResetMs = 1500;  // how long a power reset keeps the controller silent (real time)
    FaultOptions faults;
    ModelOptions model;
    Codes codes;
};

}  // namespace krvsim
