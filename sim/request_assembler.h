// Cuts the byte stream from the master into request frames.
//   ASCII: a frame runs from ':' to CR LF; a ':' inside a frame starts it again; a pause of more than
//          a second between characters abandons it.
//   RTU:   a frame ends by its length (8 bytes for functions 03 and 06, 9 + byte count for 16) or, for
//          any other function, at a silence of 3.5 characters (at least 1.75 ms). A byte after such a
//          silence always starts a new frame.
// Each frame comes out with its check already tested; times are the caller's milliseconds, fractions
// included (krvsim's clock has microseconds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krvsim {

struct RequestFrame {
    std::string adu;         // address, function, data; check bytes removed
    bool checkOk = false;    // LRC or CRC right and the frame well formed
    double firstByteMs = 0;  // arrival of its first byte
    double lastByteMs = 0;   // arrival of its last byte
    size_t wireBytes = 0;    // its length on the wire
};

class RequestAssembler {
public:
    void SetMode(bool rtu, double charTimeMs);
    bool Rtu() const { return rtu_; }

    std::vector<RequestFrame> Feed(std::string_view bytes, double nowMs);
    // An RTU frame of unknown length that has met its silence by now.
    std::vector<RequestFrame> Poll(double nowMs);
    // When Poll would end the frame being collected, if any.
    std::optional<double> SilenceDeadline() const;
    void Reset();

private:
    void FeedAscii(char c, double nowMs, std::vector<RequestFrame>& out);
    void FeedRtu(char c, double nowMs, std::vector<RequestFrame>& out);
    RequestFrame FinishAscii();
    RequestFrame FinishRtu();
    size_t RtuExpectedLength() const;
    int64_t SilenceMs() const;

    bool rtu_ = false;
    double charTimeMs_ = 0.26;
    std::string buffer_;
    bool collecting_ = false;
    bool sawCr_ = false;
    double firstByteMs_ = 0;
    double lastByteMs_ = 0;
};

}  // namespace krvsim
