/*
 * Lets a test play the controller's side of a Modbus conversation. Read, write and exception
 * answers are built from the newest request in port.puts, framed with a checksum and handed to the
 * port, whose data event runs the link. A request must therefore be on the line first, which is
 * what Connect is for.
 */
#include "support/link_fixture.h"

#include <cstdio>

namespace krv::test {

namespace {

int Hex(const std::string& s, std::size_t at) {
    unsigned v = 0;
    std::sscanf(s.substr(at, 2).c_str(), "%2x", &v);
    return static_cast<int>(v);
}

}  // namespace

std::string AsciiFrame(const std::vector<int>& bytes) {
    int sum = 0;
    std::string out = ":";
    char buf[4];
    for (int b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b & 0xFF);
        out += buf;
        sum += b;
    }
    // The check byte brings the sum of all bytes to 0 modulo 256: 01 06 00 02 00 05 add up to 0E,
    // so F2 is sent.
    std::snprintf(buf, sizeof buf, "%02X", (-sum) & 0xFF);
    out += buf;
    out += "\r\n";
    return out;
}

std::string RtuFrame(const std::vector<int>& bytes) {
    unsigned crc = 0xFFFF;
    std::string out;
    for (int b : bytes) {
        out += static_cast<char>(b);
        crc ^= static_cast<unsigned>(b & 0xFF);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    // The CRC goes low byte first, unlike registers and values, which go high byte first.
    out += static_cast<char>(crc & 0xFF);
    out += static_cast<char>(crc >> 8);
    return out;
}

std::string Frame(const std::vector<int>& bytes, bool ascii) {
    return ascii ? AsciiFrame(bytes) : RtuFrame(bytes);
}

// A frame too short for six bytes keeps the -1 defaults, and the checksum is not checked. 01 03 00
// 0A 00 02 gives register 10 and count 2.
Request ParseRequest(const std::string& f, bool ascii) {
    Request r;
    if (ascii) {
        if (f.size() < 13 || f[0] != ':') return r;
        r.address = Hex(f, 1);
        r.function = Hex(f, 3);
        r.reg = Hex(f, 5) * 256 + Hex(f, 7);
        r.value = Hex(f, 9) * 256 + Hex(f, 11);
    } else {
        if (f.size() < 6) return r;
        auto b = [&](std::size_t i) { return static_cast<unsigned char>(f[i]); };
        r.address = b(0);
        r.function = b(1);
        r.reg = b(2) * 256 + b(3);
        r.value = b(4) * 256 + b(5);
    }
    return r;
}

LinkFixture::LinkFixture(bool asciiMode, int baudIndex)
    : link(state, port, main, prompts, timer1, timer2), schedule(state, link, main, hooks), ascii(asciiMode) {
    // The schedule is built from the link, so the link can be given it only now.
    link.SetSchedule(&schedule);
    link.SetHooks(&hooks);
    main["ComBaudrate"].selected = baudIndex;
    main["ComDataLen"].selected = 0;
    main["ComParity"].selected = 1;
    main["ComStopBit"].selected = 0;
    main["ComProtocol"].checked = asciiMode;
    main["ComAddr"].spin = 1;
    std::array<bool, 21> present{};
    present[3] = true;
    link.FillPortList(present);
}

void LinkFixture::Connect() {
    link.StartBtClick();
    link.Timer1Timer();
}

Request LinkFixture::Last() const {
    return port.puts.empty() ? Request{} : ParseRequest(port.puts.back(), ascii);
}

void LinkFixture::AnswerRead(const std::vector<uint16_t>& words) {
    const Request r = Last();
    std::vector<int> bytes = {r.address, 3, r.value * 2};
    for (int i = 0; i < r.value; ++i) {
        // Words not given go out as zero: a count of 2 with {0x1234} sends the data bytes 12 34 00
        // 00.
        const uint16_t w = i < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(i)] : 0;
        bytes.push_back(w >> 8);
        bytes.push_back(w & 0xFF);
    }
    port.Deliver(Frame(bytes, ascii));
}

void LinkFixture::AnswerWrite() {
    const Request r = Last();
    port.Deliver(Frame({r.address, 6, r.reg >> 8, r.reg & 0xFF, r.value >> 8, r.value & 0xFF}, ascii));
}

void LinkFixture::AnswerException(int code) {
    const Request r = Last();
    // The high bit marks a refusal: function 3 is answered as 0x83.
    port.Deliver(Frame({r.address, r.function | 0x80, code}, ascii));
}

// Looks before it answers, so the request for reg is left for the test to answer. At most limit
// answers are sent, and the look after the loop catches a request that the last of them brought.
bool LinkFixture::RunUntil(int reg, int limit) {
    for (int i = 0; i < limit; ++i) {
        const Request r = Last();
        if (r.reg == reg) return true;
        if (r.function == 6)
            AnswerWrite();
        else
            AnswerRead();
    }
    return Last().reg == reg;
}

std::vector<int> LinkFixture::Registers(std::size_t from) const {
    std::vector<int> out;
    for (std::size_t i = from; i < port.puts.size(); ++i)
        out.push_back(ParseRequest(port.puts[i], ascii).reg);
    return out;
}

}  // namespace krv::test
