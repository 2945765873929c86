#include "comm_settings.h"

#include <array>
#include <cstddef>

namespace krvsim {

namespace {
constexpr std::array<int, 7> kBauds{2400, 4800, 9600, 19200, 38400, 57600, 115200};
}

int CommSettings::Baud() const {
    const int index = BaudIndex();
    return index < static_cast<int>(kBauds.size()) ? kBauds[index] : 0;
}

Parity CommSettings::Parity() const {
    switch (ParityIndex()) {
        case 1:
            return Parity::Even;
        case 2:
            return Parity::Odd;
        default:
            return Parity::None;
    }
}

int CommSettings::BitsPerChar() const {
    return 1 + DataBits() + (ParityIndex() != 0 ? 1 : 0) + StopBits();
}

double CommSettings::CharTimeMs() const {
    const int baud = Baud() > 0 ? Baud() : 38400;
    return BitsPerChar() * 1000.0 / baud;
}

bool CommSettings::IsValid() const {
    if (Address() < 1 || Address() > 247) return false;
    if (Baud() == 0 || ParityIndex() > 2) return false;
    return !(Rtu() && DataBits() == 7);
}

CommSettings CommSettings::WithAddress(int address) const {
    return CommSettings(static_cast<uint16_t>((address & 0xFF) << 8 | (word_ & 0xFF)));
}

CommSettings CommSettings::WithRtu(bool rtu) const {
    return CommSettings(static_cast<uint16_t>(rtu ? (word_ | 0x2) : (word_ & ~0x2)));
}

uint16_t CommSettings::Compose(int address, int dataBits, int baud, krvsim::Parity parity, bool rtu,
                               int stopBits) {
    int baudIndex = 4;
    for (std::size_t i = 0; i < kBauds.size(); ++i) {
        if (kBauds[i] == baud) baudIndex = static_cast<int>(i);
    }
    const int parityIndex = parity == Parity::Even ? 1 : parity == Parity::Odd ? 2 : 0;
    return static_cast<uint16_t>((address & 0xFF) << 8 | (dataBits == 7 ? 0x80 : 0) | baudIndex << 4 |
                                 parityIndex << 2 | (rtu ? 0x2 : 0) | (stopBits == 1 ? 0x1 : 0));
}

}  // namespace krvsim
