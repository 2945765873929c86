/*
 * Builds the wire forms of an ADU and computes their check bytes. Both encoders take the ADU
 * without its check and append it themselves, so passing an ADU that already has one would add a
 * second.
 */
#include "slave_frame.h"

namespace krvsim {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, uint8_t value) {
    out.push_back(kHexDigits[value >> 4]);
    out.push_back(kHexDigits[value & 0xF]);
}
}  // namespace

uint8_t Lrc(std::string_view adu) {
    unsigned sum = 0;
    for (char c : adu)
        sum += static_cast<uint8_t>(c);
    // Bytes 01 and 03 sum to 4, giving 0xFC.
    return static_cast<uint8_t>(-sum);
}

uint16_t Crc16(std::string_view adu) {
    uint16_t crc = 0xFFFF;
    for (char c : adu) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            // The reflected form shifts right, so the bit leaving at the bottom decides the XOR.
            const bool carry = crc & 1;
            crc >>= 1;
            if (carry) crc ^= 0xA001;
        }
    }
    return crc;
}

std::string EncodeAscii(std::string_view adu) {
    std::string out = ":";
    for (char c : adu)
        AppendHex(out, static_cast<uint8_t>(c));
    AppendHex(out, Lrc(adu));
    out += "\r\n";
    return out;
}

std::string EncodeRtu(std::string_view adu) {
    std::string out(adu);
    const uint16_t crc = Crc16(adu);
    out.push_back(static_cast<char>(crc & 0xFF));  // the low-order byte of the CRC comes first
    out.push_back(static_cast<char>(crc >> 8));
    return out;
}

std::string HexBytes(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out.push_back(' ');
        AppendHex(out, static_cast<uint8_t>(bytes[i]));
    }
    return out;
}

// High byte first, as Word reads it and opposite to the CRC: 0x1234 becomes 12 34.
void AppendWord(std::string& bytes, uint16_t word) {
    bytes.push_back(static_cast<char>(word >> 8));
    bytes.push_back(static_cast<char>(word & 0xFF));
}

}  // namespace krvsim
