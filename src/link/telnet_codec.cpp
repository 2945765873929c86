/*
 * Builds and parses the telnet commands that set up a remote serial port, keeping them apart from
 * the line data on the same connection. The builders return finished byte strings, and what goes
 * inside a subnegotiation passes through EscapeData. Decoder::Feed works the other way, splitting
 * received bytes into line data and commands. Negotiator yields the option bytes to send: Start
 * makes the opening offers, and Answer takes the verb and option of a received negotiation and
 * returns the reply, or an empty string when none is due.
 */
#include "link/telnet_codec.h"

namespace krv::telnet {

// Doubles each kIac byte so the receiver reads it as data, not as the start of a command: 01 FF 02
// becomes 01 FF FF 02. The extra 4 bytes reserved only save a reallocation; more doublings still
// fit.
std::string EscapeData(std::string_view data) {
    std::string out;
    out.reserve(data.size() + 4);
    for (const char c : data) {
        out.push_back(c);
        if (static_cast<uint8_t>(c) == kIac) out.push_back(static_cast<char>(kIac));
    }
    return out;
}

std::string Negotiation(uint8_t verb, uint8_t option) {
    return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

std::string Subnegotiation(uint8_t option, std::string_view payload) {
    std::string out{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(option)};
    // Only the payload is escaped. The closing kIac kSe must stay single, or it would read as data
    // and the subnegotiation would not end.
    out += EscapeData(payload);
    out.push_back(static_cast<char>(kIac));
    out.push_back(static_cast<char>(kSe));
    return out;
}

// The rate travels as four bytes, highest first, each cast keeping the low 8 bits: 38400 (0x9600)
// gives 0, 0, 150, 0.
std::string SetBaudRate(uint32_t baud) {
    const std::string payload{static_cast<char>(comport::kSetBaudRate), static_cast<char>(baud >> 24),
                              static_cast<char>(baud >> 16), static_cast<char>(baud >> 8),
                              static_cast<char>(baud)};
    return Subnegotiation(kOptComPort, payload);
}

namespace {
std::string OneByteSetting(uint8_t command, uint8_t value) {
    return Subnegotiation(kOptComPort, std::string{static_cast<char>(command), static_cast<char>(value)});
}
}  // namespace

std::string SetDataSize(uint8_t bits) {
    return OneByteSetting(comport::kSetDataSize, bits);
}
std::string SetParity(uint8_t parity) {
    return OneByteSetting(comport::kSetParity, parity);
}
std::string SetStopSize(uint8_t stop) {
    return OneByteSetting(comport::kSetStopSize, stop);
}

// Reads the value from a setting's payload: four bytes for a baud rate reply, one for other
// commands. 0, 0, 150, 0 after the baud rate code gives 38400.
long SettingValue(const std::string& payload) {
    // payload[0] is the command code.
    if (payload.size() >= 5 &&
        static_cast<uint8_t>(payload[0]) == comport::kSetBaudRate + comport::kServerOffset)
        return static_cast<long>((static_cast<uint32_t>(static_cast<uint8_t>(payload[1])) << 24) |
                                 (static_cast<uint32_t>(static_cast<uint8_t>(payload[2])) << 16) |
                                 (static_cast<uint32_t>(static_cast<uint8_t>(payload[3])) << 8) |
                                 static_cast<uint32_t>(static_cast<uint8_t>(payload[4])));
    // The baud rate code is excluded here so that a truncated rate yields -1, not its first byte.
    if (payload.size() >= 2 &&
        static_cast<uint8_t>(payload[0]) != comport::kSetBaudRate + comport::kServerOffset)
        return static_cast<uint8_t>(payload[1]);
    return -1;
}

// Parsing state lives in the members, so a command split between two calls is resumed by the
// second. Output is appended to both targets, which must not be null; the position of a command
// relative to the data is not kept.
void Decoder::Feed(std::string_view bytes, std::string* data, std::vector<Command>* commands) {
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        switch (state_) {
            case State::Data:
                if (b == kIac)
                    state_ = State::Iac;
                else
                    data->push_back(ch);
                break;
            case State::Iac:
                if (b == kIac) {
                    data->push_back(ch);  // an escaped 255 is line data
                    state_ = State::Data;
                } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                    verb_ = b;
                    state_ = State::Option;
                } else if (b == kSb) {
                    state_ = State::SbOption;
                } else {
                    Command c;
                    c.kind = Command::Kind::Other;
                    c.verb = b;
                    commands->push_back(std::move(c));
                    state_ = State::Data;
                }
                break;
            case State::Option: {
                Command c;
                c.kind = Command::Kind::Negotiation;
                c.verb = verb_;
                c.option = b;
                commands->push_back(std::move(c));
                state_ = State::Data;
                break;
            }
            case State::SbOption:
                sb_ = Command{};
                sb_.kind = Command::Kind::Subnegotiation;
                sb_.verb = kSb;
                sb_.option = b;
                state_ = State::Sb;
                break;
            case State::Sb:
                if (b == kIac)
                    state_ = State::SbIac;
                else
                    sb_.payload.push_back(ch);
                break;
            case State::SbIac:
                if (b == kIac) {
                    sb_.payload.push_back(ch);
                    state_ = State::Sb;
                } else if (b == kSe) {
                    // A subnegotiation is handed over only here, once its end has arrived.
                    commands->push_back(std::move(sb_));
                    sb_ = Command{};
                    state_ = State::Data;
                } else {
                    // IAC and anything but SE or IAC inside a subnegotiation: the peer broke it off. The
                    // broken one is dropped and the byte is read as a command after IAC.
                    sb_ = Command{};
                    state_ = State::Iac;
                    // The nested call goes one level deep at most: the byte is neither kIac nor
                    // kSe, and state_ is now Iac, so it cannot come back to this branch. The loop
                    // then continues from the state it left.
                    Feed(std::string_view(&ch, 1), data, commands);
                }
                break;
        }
    }
}

bool Negotiator::WantLocal(uint8_t option) {
    return option == kOptComPort || option == kOptBinary || option == kOptSuppressGoAhead;
}

bool Negotiator::WantRemote(uint8_t option) {
    return option == kOptComPort || option == kOptBinary || option == kOptSuppressGoAhead;
}

// Notes each request as asked, so that Answer takes the peer's agreement as a reply and does not
// acknowledge it again.
std::string Negotiator::Start() {
    std::string out;
    for (const uint8_t option : {kOptComPort, kOptBinary, kOptSuppressGoAhead}) {
        askedLocal_[option] = true;
        out += Negotiation(kWill, option);
    }
    // Binary both ways, so CR and NUL in a frame pass as they are; no go-ahead after each reply.
    for (const uint8_t option : {kOptBinary, kOptSuppressGoAhead}) {
        askedRemote_[option] = true;
        out += Negotiation(kDo, option);
    }
    return out;
}

// Replies only to a change of state, which keeps two ends from acknowledging each other endlessly.
// After Start, kDo for kOptBinary turns the option on silently; unasked, the same kDo returns
// kWill, and a repeat returns nothing.
std::string Negotiator::Answer(uint8_t verb, uint8_t option) {
    std::string out;
    switch (verb) {
        case kDo:
            if (!WantLocal(option)) return Negotiation(kWont, option);
            if (!local_[option]) {
                local_[option] = true;
                if (!askedLocal_[option]) out = Negotiation(kWill, option);
            }
            askedLocal_[option] = false;
            if (option == kOptComPort) comPort_ = Agreed::Yes;
            break;
        case kDont:
            if (local_[option]) {
                local_[option] = false;
                out = Negotiation(kWont, option);
            }
            askedLocal_[option] = false;
            // Set even if the option was never on, so a refusal of Start's offer counts as an
            // answer too.
            if (option == kOptComPort) comPort_ = Agreed::No;
            break;
        case kWill:
            if (!WantRemote(option)) return Negotiation(kDont, option);
            if (!remote_[option]) {
                remote_[option] = true;
                if (!askedRemote_[option]) out = Negotiation(kDo, option);
            }
            askedRemote_[option] = false;
            break;
        case kWont:
            if (remote_[option]) {
                remote_[option] = false;
                out = Negotiation(kDont, option);
            }
            askedRemote_[option] = false;
            break;
        default:
            break;
    }
    return out;
}

}  // namespace krv::telnet
