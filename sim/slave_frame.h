// The slave side of the two Modbus serial framings, written apart from the program's own codec so the
// two cannot share a fault. An ADU here is the address byte, the function code and the data, without
// any check bytes; the wire forms add them.
//   ASCII: ':' + upper-case hex pairs of the ADU + hex pair of the LRC + CR LF.
//   RTU:   the ADU bytes + CRC-16 (polynomial 0xA001 reflected, start 0xFFFF), low byte first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvsim {

// Two's complement of the byte sum, so that ADU bytes plus LRC add up to 0 modulo 256.
uint8_t Lrc(std::string_view adu);
uint16_t Crc16(std::string_view adu);

std::string EncodeAscii(std::string_view adu);
std::string EncodeRtu(std::string_view adu);

// "01 03 47 00" for logs.
std::string HexBytes(std::string_view bytes);

inline uint8_t Byte(std::string_view bytes, size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}
inline uint16_t Word(std::string_view bytes, size_t i) {
    return static_cast<uint16_t>(Byte(bytes, i) << 8 | Byte(bytes, i + 1));
}
void AppendWord(std::string& bytes, uint16_t word);

}  // namespace krvsim
