// Texts for the hidden diagnostic line and the frame trace. Passwords and the controller's fixed codes
// travel in clear on the line; in any text a person or a log may see, their digits are masked.
#pragma once

#include <QString>
#include <string>

namespace krv {

// True for a register whose written value is a secret (password, unlock or command code).
bool IsSecretWriteRegister(int reg);
// True for a read whose reply carries secrets (the level codes).
bool IsSecretReadRegister(int reg);

// The frame as text (ASCII frames as they are, RTU frames as hex bytes), with the value and checksum
// of a write to a secret register, and the data of its echo, replaced by '*'.
QString MaskedFrameText(const std::string& txFrame, bool ascii);
QString MaskedReplyText(const std::string& txFrame, const std::string& rxBuffer, bool ascii);

}  // namespace krv
