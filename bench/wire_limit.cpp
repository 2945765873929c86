/*
 * Decodes a communication settings word into line parameters and works out the least time a Modbus
 * exchange takes on that line. LivePass totals the characters of seven reads, while
 * TransactionCost prices one exchange, so turnaround and silence count again for each transaction
 * of a pass.
 */
#include "wire_limit.h"

#include <cstdio>

#include "link/modbus_frame.h"
#include "link/poll_schedule.h"
#include "model/app_state.h"

namespace krv::bench {

namespace {
// Indexed by a three-bit field, so all eight entries must exist.
constexpr int kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 115200};
}

// For example, 0x01C5 gives address 1, 7 data bits, baud index 4 (38400), even parity, ASCII and 1
// stop bit.
WordLine LineOfWord(uint16_t word) {
    WordLine l;
    l.address = word >> 8;
    l.dataBits = (word & 0x80) ? 7 : 8;
    l.baudIndex = (word >> 4) & 0x7;
    l.baud = kBauds[l.baudIndex];
    const int parity = (word >> 2) & 0x3;
    l.parity = parity == 1 ? Parity::Even : parity == 2 ? Parity::Odd : Parity::None;
    l.rtu = (word & 0x2) != 0;
    l.stopBits = (word & 0x1) ? 1 : 2;
    return l;
}

const char* FramingName(const WordLine& line) {
    // Shared by all calls: the next call overwrites the text an earlier one returned.
    static char text[48];
    const char parity = line.parity == Parity::None ? 'N' : line.parity == Parity::Even ? 'E' : 'O';
    std::snprintf(text, sizeof text, "%d %d%c%d %s", line.baud, line.dataBits, parity, line.stopBits,
                  line.rtu ? "RTU" : "ASCII");
    return text;
}

int ReadReplyChars(int count, bool rtu) {
    // Address, function, byte count, the registers, then the check: LRC as a hex pair between ':' and
    // CR LF, or the two CRC bytes.
    const int bytes = 3 + 2 * count;
    // Eight registers make 19 bytes: 21 characters in RTU, 43 in ASCII.
    return rtu ? bytes + 2 : 1 + 2 * (bytes + 1) + 2;
}

WireCost TransactionCost(const WordLine& line, int requestChars, int replyChars, double turnaroundMs) {
    WireCost c;
    c.wireMs = (requestChars + replyChars) * line.CharMs();
    c.turnaroundMs = turnaroundMs;
    c.silenceMs = line.rtu ? 3.5 * line.CharMs() : 0.0;
    return c;
}

PassShape LivePass(const WordLine& line) {
    AppState state;  // main pass, eight channels, access level 0
    PassShape pass;
    for (int step = 0; step <= 6; ++step) {
        const StepRead r = StepRequest(state, step);
        pass.requestChars +=
            static_cast<int>(modbus::BuildRead(line.address, r.reg, r.count, !line.rtu).size());
        pass.replyChars += ReadReplyChars(r.count, line.rtu);
        ++pass.transactions;
    }
    return pass;
}

}  // namespace krv::bench
