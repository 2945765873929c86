// Texts for the hidden diagnostic line and the frame trace. Passwords and the controller's fixed codes
// travel in clear on the line; in any text a person or a log may see, their digits are masked.
#pragma once

#include <QString>
#include <string>

#include "link/modbus_frame.h"

namespace krv {

// True for a register whose written value is a secret (password, unlock or command code).
bool IsSecretWriteRegister(int reg);
// True for a read whose reply carries secrets (the level codes).
bool IsSecretReadRegister(int reg);
// True for a reply that is the echo of a write to a secret register, whichever request it came under.
bool IsSecretEcho(const std::string& rxBuffer, bool ascii);

// The frame as text (ASCII frames as they are, RTU frames as hex bytes), with the value and checksum
// of a write to a secret register, and the data of its echo, replaced by '*'.
QString MaskedFrameText(const std::string& txFrame, bool ascii);
QString MaskedReplyText(const std::string& txFrame, const std::string& rxBuffer, bool ascii);

// What became of a request whose reply was not accepted, naming the request ("read 4826 x4",
// "write 4820"; a written value is never shown): "Exception 02 to read 4826 x4",
// "No reply to write 1050", "Reply refused (did not match the request: byte count 2, expected 8) to
// read 4700 x8".
QString RefusalText(const modbus::ExpectedReply& request, modbus::ReplyOutcome outcome, int exceptionCode,
                    const std::string& why);

}  // namespace krv
