// A simulated controller on a virtual clock, with a master's view of it: requests go in framed as the
// controller's settings say, replies come out checked by a decoder of the test's own (not the
// simulator's), so a framing fault on either side shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/controller.h"
#include "sim/slave_frame.h"

namespace simtest {

inline std::string ReadAdu(int address, uint16_t reg, uint16_t count) {
    return {static_cast<char>(address),    0x03,
            static_cast<char>(reg >> 8),   static_cast<char>(reg & 0xFF),
            static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)};
}

inline std::string WriteAdu(int address, uint16_t reg, uint16_t value) {
    return {static_cast<char>(address),    0x06,
            static_cast<char>(reg >> 8),   static_cast<char>(reg & 0xFF),
            static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// The test's own reading of a reply on the wire: nullopt unless it is one well-formed frame with a
// right check.
inline std::optional<std::string> DecodeReply(std::string_view wire, bool rtu) {
    if (rtu) {
        if (wire.size() < 4) return std::nullopt;
        uint16_t crc = 0xFFFF;
        for (size_t i = 0; i + 2 < wire.size(); ++i) {
            crc ^= static_cast<uint8_t>(wire[i]);
            for (int b = 0; b < 8; ++b)
                crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
        const uint16_t got =
            static_cast<uint8_t>(wire[wire.size() - 2]) | static_cast<uint8_t>(wire[wire.size() - 1]) << 8;
        if (got != crc) return std::nullopt;
        return std::string(wire.substr(0, wire.size() - 2));
    }
    if (wire.size() < 9 || wire.front() != ':' || wire.substr(wire.size() - 2) != "\r\n") return std::nullopt;
    const std::string_view hex = wire.substr(1, wire.size() - 3);
    if (hex.size() % 2) return std::nullopt;
    std::string bytes;
    unsigned sum = 0;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const std::string pair(hex.substr(i, 2));
        if (pair.find_first_not_of("0123456789ABCDEF") != std::string::npos) return std::nullopt;
        const auto value = static_cast<uint8_t>(std::stoi(pair, nullptr, 16));
        bytes.push_back(static_cast<char>(value));
        sum += value;
    }
    if (sum % 256 != 0) return std::nullopt;
    bytes.pop_back();
    return bytes;
}

inline uint16_t WordAt(std::string_view adu, size_t i) {
    return static_cast<uint16_t>(static_cast<uint8_t>(adu[i]) << 8 | static_cast<uint8_t>(adu[i + 1]));
}

// Codes for tests; the shipped ones live in krvsim-defaults.ini.
inline krvsim::Codes TestCodes() {
    krvsim::Codes codes;
    codes.unlock = 0x5A5A;
    codes.restore = 0x1234;
    codes.clearAdjust = 0x4321;
    codes.passwordReset = 0x5678;
    codes.levelCodes = {1111, 2222, 3333, 4444, 5555, 6666, 7777, 8888};
    return codes;
}

inline krvsim::Options TestOptions() {
    krvsim::Options options;
    options.codes = TestCodes();
    return options;
}

class Bench {
public:
    explicit Bench(const krvsim::Options& options = TestOptions())
        : sim(options, 0), rtu(sim.Settings().Rtu()), speed_(options.model.speed) {}

    // The wire form of a request in the controller's current framing.
    std::string Frame(std::string_view adu) const {
        return sim.Settings().Rtu() ? krvsim::EncodeRtu(adu) : krvsim::EncodeAscii(adu);
    }

    // Sends the bytes, then lets windowMs pass and returns everything the controller put on the line.
    std::string SendRaw(std::string_view wire, int windowMs = 1000) {
        rtu = sim.Settings().Rtu();
        sim.Receive(wire, now);
        std::string out;
        for (auto& e : sim.TakeDue(now))
            out += e.bytes;
        now += windowMs;
        sim.Advance(now);
        for (auto& e : sim.TakeDue(now))
            out += e.bytes;
        return out;
    }

    // A request and its checked reply ADU; nullopt when nothing (or nothing readable) came back.
    std::optional<std::string> Ask(std::string_view adu, int windowMs = 1000) {
        const bool framedRtu = sim.Settings().Rtu();
        const std::string wire = SendRaw(Frame(adu), windowMs);
        if (wire.empty()) return std::nullopt;
        return DecodeReply(wire, framedRtu);
    }

    std::vector<uint16_t> Read(uint16_t reg, uint16_t count) {
        const auto reply = Ask(ReadAdu(sim.Settings().Address(), reg, count));
        std::vector<uint16_t> words;
        if (!reply || reply->size() != 3u + 2u * count || (*reply)[1] != 0x03) {
            ADD_FAILURE() << "no good reply reading " << std::hex << reg;
            return words;
        }
        for (int i = 0; i < count; ++i)
            words.push_back(WordAt(*reply, 3 + 2 * i));
        return words;
    }

    uint16_t Read1(uint16_t reg) {
        const auto words = Read(reg, 1);
        return words.empty() ? 0xDEAD : words[0];
    }

    // 0 for an echoed write, the exception code otherwise, -1 without a reply.
    int Write(uint16_t reg, uint16_t value) {
        const std::string request = WriteAdu(sim.Settings().Address(), reg, value);
        const auto reply = Ask(request);
        if (!reply) return -1;
        if (*reply == request) return 0;
        if (reply->size() == 3 && static_cast<uint8_t>((*reply)[1]) == 0x86)
            return static_cast<uint8_t>((*reply)[2]);
        ADD_FAILURE() << "odd reply to a write";
        return -2;
    }

    // Exception code of a read, 0 for a normal reply, -1 without a reply.
    int ReadException(uint16_t reg, uint16_t count) {
        const auto reply = Ask(ReadAdu(sim.Settings().Address(), reg, count));
        if (!reply) return -1;
        if (static_cast<uint8_t>((*reply)[1]) == 0x83) return static_cast<uint8_t>((*reply)[2]);
        return 0;
    }

    // Lets model time pass (in model seconds, whatever the speed).
    void Run(double modelSeconds) {
        now += static_cast<int64_t>(modelSeconds * 1000.0 / speed_);
        sim.Advance(now);
    }

    krvsim::Controller sim;
    int64_t now = 0;
    bool rtu;

private:
    double speed_;
};

inline double Tenths(uint16_t word) {
    return static_cast<int16_t>(word) / 10.0;
}

}  // namespace simtest
