// What the simulated controller saw and did on the line, for the summary line, the tests and the soak.
#pragma once

#include <cstdint>
#include <string>

namespace krvsim {

struct Counters {
    // Complete frames taken off the line, whatever became of them.
    uint64_t received = 0;
    // Replies sent (exception replies included; dropped replies not).
    uint64_t answered = 0;
    uint64_t exceptions = 0;
    // Frames left unanswered by the rules of the protocol.
    uint64_t badChecksum = 0;
    uint64_t otherAddress = 0;
    uint64_t lineMismatch = 0;  // the far end's baud rate or framing differs from the controller's own
    uint64_t whileResetting = 0;
    uint64_t broadcasts = 0;
    // Faults played, by kind.
    uint64_t dropped = 0;
    uint64_t corrupted = 0;
    uint64_t late = 0;
    uint64_t wrongAddress = 0;
    uint64_t noise = 0;
    uint64_t split = 0;
    uint64_t injectedExceptions = 0;

    uint64_t Faulted() const {
        return dropped + corrupted + late + wrongAddress + noise + split + injectedExceptions;
    }
};

// One line: "received 12 answered 11 exceptions 0 | ignored checksum 1 ... | faults drop 0 ...".
std::string SummaryLine(const Counters& counters);

}  // namespace krvsim
