// What one connection speaks: the port and its line settings, the framing and the station address.
// Taken from the link bar once, when the operator connects, and held until the connection closes, so
// nothing that changes the bar meanwhile (a settings dialog, a factory restore) switches the framing
// or the address under the controller half-way; a change of the bar takes effect at the next connect.
#pragma once

#include <vector>

#include "link/serial_port.h"
#include "model/window_fields.h"

namespace krv {

struct LinkConfig {
    LineSettings line;
    bool havePort = false;  // the port list had an item selected
    int baudIndex = 4;      // ComBaudrate index: the RTU time-out is longer at 2400 and 4800 baud
    bool ascii = true;
    int address = 1;  // slave address of every request and every reply

    bool operator==(const LinkConfig&) const = default;
};

// The link bar as it reads now: ComPort (through the port numbers of its items), ComBaudrate,
// ComParity, ComDataLen, ComStopBit, ComProtocol, ComAddr.
LinkConfig ReadLinkBar(const WindowFields& main, const std::vector<int>& portNumbers);

}  // namespace krv
