// The simulator's own record of the line (krvsim --log): what it received and what it answered, before
// any fault it plays on the answer. It is the controller's side of every write, independent of what the
// program believes.
#pragma once

#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace krv::test {

struct LoggedFrame {
    double seconds = 0;
    bool received = false;   // rx: a request it took; tx: its answer
    std::vector<int> bytes;  // address, function, data; -1 for a masked byte
};

// The rx and tx lines of a krvsim --log output, in order.
std::vector<LoggedFrame> ParseSimLog(const QStringList& lines);

// A function-06 request the simulator took, and whether it carried it out (its answer was the echo,
// not an exception).
struct LoggedWrite {
    double seconds = 0;
    int reg = 0;
    int value = -1;  // -1: masked in the log (a code)
    bool done = false;
};
std::vector<LoggedWrite> LoggedWrites(const std::vector<LoggedFrame>& frames);

// The value each register holds after the writes the controller carried out (last one wins).
std::map<int, int> WrittenRegisters(const std::vector<LoggedWrite>& writes);

}  // namespace krv::test
