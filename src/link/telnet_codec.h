// Telnet as a serial device server speaks it (RFC 854 framing, RFC 2217 COM-PORT-OPTION): escaping of
// outgoing data, an incremental decoder that separates line data from commands however the stream is
// cut, and the client's side of option negotiation. Plain C++, no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krv::telnet {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kOptBinary = 0;
constexpr uint8_t kOptSuppressGoAhead = 3;
constexpr uint8_t kOptComPort = 44;

// COM-PORT-OPTION commands as the client sends them; the server answers each with the code + 100.
namespace comport {
constexpr uint8_t kSignature = 0;
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyLineState = 6;
constexpr uint8_t kNotifyModemState = 7;
constexpr uint8_t kFlowControlSuspend = 8;
constexpr uint8_t kFlowControlResume = 9;
constexpr uint8_t kSetLineStateMask = 10;
constexpr uint8_t kSetModemStateMask = 11;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kServerOffset = 100;

constexpr uint8_t kParityNone = 1;
constexpr uint8_t kParityOdd = 2;
constexpr uint8_t kParityEven = 3;
constexpr uint8_t kStopOne = 1;
constexpr uint8_t kStopTwo = 2;
}  // namespace comport

// Line data with every IAC doubled, as it must travel inside the Telnet stream.
std::string EscapeData(std::string_view data);

std::string Negotiation(uint8_t verb, uint8_t option);
// IAC SB option payload IAC SE, with IAC in the payload doubled.
std::string Subnegotiation(uint8_t option, std::string_view payload);

// The four line settings as COM-PORT-OPTION commands (baud rate as 4 bytes, most significant first).
std::string SetBaudRate(uint32_t baud);
std::string SetDataSize(uint8_t bits);
std::string SetParity(uint8_t parity);
std::string SetStopSize(uint8_t stop);

struct Command {
    enum class Kind { Negotiation, Subnegotiation, Other };
    Kind kind = Kind::Other;
    uint8_t verb = 0;     // WILL/WONT/DO/DONT, SB, or the single-byte command (NOP, GA, ...)
    uint8_t option = 0;   // negotiated or subnegotiated option
    std::string payload;  // subnegotiation bytes after the option, IAC IAC already undone
};

// Splits the received stream into line data and commands. A sequence cut between two reads is kept and
// finished with the next one.
class Decoder {
public:
    void Feed(std::string_view bytes, std::string* data, std::vector<Command>* commands);
    void Reset() { *this = Decoder(); }

private:
    enum class State { Data, Iac, Option, SbOption, Sb, SbIac };
    State state_ = State::Data;
    uint8_t verb_ = 0;
    Command sb_;
};

// The client's side of option negotiation: the options it asks for, how it answers the server, and what
// was agreed. Every answer is sent only when an option's state changes, so two peers cannot loop.
class Negotiator {
public:
    // What the client says first: WILL COM-PORT-OPTION and binary, go-ahead suppressed, both ways.
    std::string Start();
    // The answer to one of the server's WILL/WONT/DO/DONT (possibly empty).
    std::string Answer(uint8_t verb, uint8_t option);

    bool ComPortAccepted() const { return comPort_ == Agreed::Yes; }
    bool ComPortRefused() const { return comPort_ == Agreed::No; }

private:
    enum class Agreed { Unknown, Yes, No };
    static bool WantLocal(uint8_t option);
    static bool WantRemote(uint8_t option);

    bool local_[256] = {};   // we WILL
    bool remote_[256] = {};  // server WILL
    bool askedLocal_[256] = {};
    bool askedRemote_[256] = {};
    Agreed comPort_ = Agreed::Unknown;
};

// The value in a server's answer to a line setting: the baud rate (4 bytes) or the one-byte setting;
// -1 when the payload is too short.
long SettingValue(const std::string& payload);

}  // namespace krv::telnet
