// How fast a poll cycle could go if the master took no time at all: every character of the request
// and of the reply on the wire at the line's speed, the controller's turnaround before each reply, and
// in RTU the silence of 3.5 characters by which a slave knows that a request has ended.
#pragma once

#include <cstdint>

#include "link/serial_port.h"

namespace krv::bench {

// The line of a communication settings word (address, data bits, baud, parity, framing, stop bits).
struct WordLine {
    int address = 1;
    int baud = 38400;
    int baudIndex = 4;
    int dataBits = 7;
    Parity parity = Parity::Even;
    int stopBits = 1;
    bool rtu = false;

    int BitsPerChar() const { return 1 + dataBits + (parity == Parity::None ? 0 : 1) + stopBits; }
    double CharMs() const { return 1000.0 * BitsPerChar() / baud; }
};

WordLine LineOfWord(uint16_t word);
const char* FramingName(const WordLine& line);  // "38400 7E1 ASCII"

// Characters of a function-03 reply carrying count registers.
int ReadReplyChars(int count, bool rtu);

struct WireCost {
    double wireMs = 0;        // characters both ways
    double turnaroundMs = 0;  // the controller's pause before each reply
    double silenceMs = 0;     // RTU end-of-request silence
    double TotalMs() const { return wireMs + turnaroundMs + silenceMs; }
};

// One transaction of requestChars out and replyChars back.
WireCost TransactionCost(const WordLine& line, int requestChars, int replyChars, double turnaroundMs);

// One live pass as the poll cycle sends it with every block but the live one switched off: steps 0..6
// of a main pass at eight channels.
struct PassShape {
    int transactions = 0;
    int requestChars = 0;
    int replyChars = 0;
};
PassShape LivePass(const WordLine& line);

}  // namespace krv::bench
