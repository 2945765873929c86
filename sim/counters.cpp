/*
 * Formats the tallies of a run as one line of text in three groups set apart by bars: traffic,
 * frames left unanswered and faults played.
 */
#include "counters.h"

#include <sstream>

namespace krvsim {

std::string SummaryLine(const Counters& c) {
    std::ostringstream out;
    out << "received " << c.received << " answered " << c.answered << " exceptions " << c.exceptions
        << " | ignored checksum " << c.badChecksum << " address " << c.otherAddress << " line "
        << c.lineMismatch << " reset " << c.whileResetting << " broadcast " << c.broadcasts
        << " | faults drop " << c.dropped << " corrupt " << c.corrupted << " late " << c.late
        << " wrong-address " << c.wrongAddress << " noise " << c.noise << " split " << c.split
        << " exception " << c.injectedExceptions;
    // The text has no newline at its end; the caller adds one.
    return out.str();
}

}  // namespace krvsim
