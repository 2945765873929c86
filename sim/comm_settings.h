// The controller's own communication settings word (register 0x4820):
//   bits 15..8 slave address, bit 7 set = 7 data bits, bits 6..4 baud index (2400 .. 115200),
//   bits 3..2 parity (0 none, 1 even, 2 odd), bit 1 set = RTU, bit 0 set = one stop bit.
// The data-bit and stop-bit bits are inverted: 453 is address 1, 7 data bits, 38400, even, ASCII, 1 stop.
#pragma once

#include <cstdint>

namespace krvsim {

enum class Parity { None, Even, Odd };

class CommSettings {
public:
    static constexpr uint16_t kFactoryWord = 453;

    explicit CommSettings(uint16_t word = kFactoryWord) : word_(word) {}

    uint16_t Word() const { return word_; }
    int Address() const { return word_ >> 8; }
    int DataBits() const { return (word_ & 0x80) ? 7 : 8; }
    int BaudIndex() const { return (word_ >> 4) & 0x7; }
    int Baud() const;  // 0 for an index beyond 115200
    int ParityIndex() const { return (word_ >> 2) & 0x3; }
    krvsim::Parity Parity() const;
    bool Rtu() const { return (word_ & 0x2) != 0; }
    int StopBits() const { return (word_ & 0x1) ? 1 : 2; }

    // Start bit, data bits, parity bit and stop bits of one character on the wire.
    int BitsPerChar() const;
    double CharTimeMs() const;

    // An address of 1..247, a known baud rate and parity, and 8 data bits in RTU.
    bool IsValid() const;

    // The same word with another address or framing.
    CommSettings WithAddress(int address) const;
    CommSettings WithRtu(bool rtu) const;

    static uint16_t Compose(int address, int dataBits, int baud, krvsim::Parity parity, bool rtu,
                            int stopBits);

private:
    uint16_t word_;
};

}  // namespace krvsim
