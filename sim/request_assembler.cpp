/*
 * Collects bytes in one buffer and turns them into checked request frames. Feed passes each byte
 * to the ASCII or RTU path, and the matching Finish method tests the check, strips it and resets
 * the buffer for the next frame. RTU frames without a known length end by silence, so the caller
 * must also call Poll, at the time SilenceDeadline gives. Malformed frames still come out, with
 * checkOk false and an empty adu.
 */
#include "request_assembler.h"

#include <algorithm>
#include <cmath>

#include "slave_frame.h"

namespace krvsim {

namespace {
constexpr size_t kAsciiMaxChars = 513;  // ':' + 2 x 253 + LRC + CR LF
constexpr size_t kRtuMaxBytes = 256;
constexpr int64_t kAsciiCharTimeoutMs = 1000;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

// Drops a partly collected frame, since its bytes were gathered under the old framing.
void RequestAssembler::SetMode(bool rtu, double charTimeMs) {
    rtu_ = rtu;
    charTimeMs_ = charTimeMs;
    Reset();
}

void RequestAssembler::Reset() {
    buffer_.clear();
    collecting_ = false;
    sawCr_ = false;
}

int64_t RequestAssembler::SilenceMs() const {
    // 3.5 characters, and at least 1.75 ms as at the fast rates; whole milliseconds, rounded up.
    return static_cast<int64_t>(std::ceil(std::max(3.5 * charTimeMs_, 1.75)));
}

std::vector<RequestFrame> RequestAssembler::Feed(std::string_view bytes, double nowMs) {
    std::vector<RequestFrame> out;
    // All bytes of one call share nowMs, so no pause is seen between them.
    for (char c : bytes) {
        if (rtu_)
            FeedRtu(c, nowMs, out);
        else
            FeedAscii(c, nowMs, out);
    }
    return out;
}

std::vector<RequestFrame> RequestAssembler::Poll(double nowMs) {
    std::vector<RequestFrame> out;
    if (rtu_ && collecting_ && nowMs - lastByteMs_ >= SilenceMs()) out.push_back(FinishRtu());
    return out;
}

std::optional<double> RequestAssembler::SilenceDeadline() const {
    if (!rtu_ || !collecting_) return std::nullopt;
    return lastByteMs_ + SilenceMs();
}

void RequestAssembler::FeedAscii(char c, double nowMs, std::vector<RequestFrame>& out) {
    // The pause is noticed only when the next byte arrives; Poll does not watch ASCII frames.
    if (collecting_ && nowMs - lastByteMs_ > kAsciiCharTimeoutMs) Reset();
    if (c == ':') {
        buffer_.assign(1, c);
        collecting_ = true;
        sawCr_ = false;
        firstByteMs_ = nowMs;
        lastByteMs_ = nowMs;
        return;
    }
    if (!collecting_) return;  // noise between frames
    lastByteMs_ = nowMs;
    buffer_.push_back(c);
    // LF ends the frame only directly after CR. A stray one stays in the buffer and later fails
    // the hex test.
    if (c == '\n' && sawCr_) {
        out.push_back(FinishAscii());
        return;
    }
    sawCr_ = (c == '\r');
    if (buffer_.size() > kAsciiMaxChars) Reset();
}

RequestFrame RequestAssembler::FinishAscii() {
    RequestFrame frame;
    frame.firstByteMs = firstByteMs_;
    frame.lastByteMs = lastByteMs_;
    frame.wireBytes = buffer_.size();
    // Between ':' and CR LF: hex pairs, the last of them the LRC.
    const std::string_view body = std::string_view(buffer_).substr(1, buffer_.size() - 3);
    // Six digits are the least: address, function and LRC. An odd count cannot form pairs.
    bool wellFormed = body.size() % 2 == 0 && body.size() >= 6;
    std::string bytes;
    for (size_t i = 0; wellFormed && i + 1 < body.size(); i += 2) {
        const int high = HexValue(body[i]);
        const int low = HexValue(body[i + 1]);
        if (high < 0 || low < 0) wellFormed = false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    if (wellFormed) {
        const uint8_t lrc = static_cast<uint8_t>(bytes.back());
        bytes.pop_back();
        frame.checkOk = Lrc(bytes) == lrc;
        frame.adu = std::move(bytes);
    }
    Reset();
    return frame;
}

void RequestAssembler::FeedRtu(char c, double nowMs, std::vector<RequestFrame>& out) {
    // Tested before the byte is stored, so a late byte ends the old frame and opens the next one.
    if (collecting_ && nowMs - lastByteMs_ >= SilenceMs()) out.push_back(FinishRtu());
    if (!collecting_) {
        collecting_ = true;
        firstByteMs_ = nowMs;
    }
    lastByteMs_ = nowMs;
    buffer_.push_back(c);
    const size_t expected = RtuExpectedLength();
    if ((expected > 0 && buffer_.size() >= expected) || buffer_.size() >= kRtuMaxBytes)
        out.push_back(FinishRtu());
}

size_t RequestAssembler::RtuExpectedLength() const {
    if (buffer_.size() < 2) return 0;
    switch (Byte(buffer_, 1)) {
        case 0x03:
        case 0x06:
            return 8;
        case 0x10:
            // The byte count is the seventh byte. Seven bytes before the data and two of CRC make
            // 9, so two registers (count 4) give 13.
            return buffer_.size() >= 7 ? 9 + Byte(buffer_, 6) : 0;
        default:
            return 0;  // unknown function: wait for the silence
    }
}

RequestFrame RequestAssembler::FinishRtu() {
    RequestFrame frame;
    frame.firstByteMs = firstByteMs_;
    frame.lastByteMs = lastByteMs_;
    frame.wireBytes = buffer_.size();
    // Address, function and two CRC bytes are the minimum; anything shorter is reported as failed.
    if (buffer_.size() >= 4) {
        const std::string_view adu = std::string_view(buffer_).substr(0, buffer_.size() - 2);
        const uint16_t crc =
            static_cast<uint16_t>(Byte(buffer_, buffer_.size() - 2) | Byte(buffer_, buffer_.size() - 1) << 8);
        frame.checkOk = Crc16(adu) == crc;
        frame.adu = std::string(adu);
    }
    Reset();
    return frame;
}

}  // namespace krvsim
