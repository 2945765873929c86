// The link and the poll schedule wired to a fake port, fake timers and record fields, as the application
// wires them. Tests drive it event by event: press connect, fire Timer1, deliver replies, fire timers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "link/poll_schedule.h"
#include "link/schedule_hooks.h"
#include "link/serial_link.h"
#include "model/app_state.h"
#include "support/fake_serial_port.h"
#include "support/fake_timer.h"
#include "support/record_fields.h"
#include "support/record_prompts.h"

namespace krv::test {

// Records which hooks ran, in order.
class RecordHooks : public ScheduleHooks {
public:
    void DecodeLiveStatus() override { calls.push_back("live"); }
    void DecodePasswordStep() override { calls.push_back("password"); }
    void DecodeParameters() override { calls.push_back("params"); }
    void RefreshTune(int step, uint16_t) override { calls.push_back("tune" + std::to_string(step)); }
    void DecodeProgReply(int step) override { calls.push_back("prog" + std::to_string(step)); }
    void UploadProgress(int percent) override { progress.push_back(percent); }
    void UploadEnded(UploadEnd how) override { ends.push_back(how); }
    void CopyCommSettings(int word) override { calls.push_back("copycomm" + std::to_string(word)); }
    void CommSettingsRefused(int prev) override { calls.push_back("commrefused" + std::to_string(prev)); }
    void PowerResetDone() override { calls.push_back("powerreset"); }
    void FactoryRestoreDone() override { calls.push_back("factory"); }
    void PasswordResetDone() override { calls.push_back("passwordreset"); }
    void WriteRefused(uint16_t reg, uint16_t value, int code) override {
        calls.push_back("refused " + std::to_string(reg) + " " + std::to_string(value) + " " +
                        std::to_string(code));
    }
    void TransfersCleared() override { calls.push_back("cleared"); }
    void ConnectionStarting() override { calls.push_back("starting"); }

    std::vector<std::string> calls;
    std::vector<int> progress;
    std::vector<UploadEnd> ends;
};

// A decoded request seen on the line.
struct Request {
    int address = -1;
    int function = -1;
    int reg = -1;
    int value = -1;  // count for reads
};
Request ParseRequest(const std::string& frame, bool ascii);

class LinkFixture {
public:
    explicit LinkFixture(bool ascii = true, int baudIndex = 4);

    void Connect();        // press StartBt and fire the first Timer1 tick
    Request Last() const;  // the last request put on the line
    // Answers the last request as a controller would: reads with the given words (or zeros), writes
    // with their echo, in the current framing. A read of count n gets n words.
    void AnswerRead(const std::vector<uint16_t>& words = {});
    void AnswerWrite();
    void AnswerException(int code = 2);
    void AnswerRaw(const std::string& bytes) { port.Deliver(bytes); }
    void Silence() { port.FireTimer(); }  // the reply timer expires
    // The line stays quiet while the link waits, after a reply it refused (or RTU silence with nothing
    // collected), before the next request: that timer expires.
    void Quiet() {
        if (state.link.bResync) port.FireTimer();
    }
    // Answers every read with zeros until a request for reg appears; returns false if it never does
    // within limit requests. Writes are echoed.
    bool RunUntil(int reg, int limit = 400);
    std::vector<int> Registers(std::size_t from = 0) const;  // registers of the requests put since from

    AppState state;
    RecordFields main;
    RecordPrompts prompts;
    FakeSerialPort port;
    FakeTimer timer1, timer2;
    RecordHooks hooks;
    SerialLink link;
    PollSchedule schedule;
    bool ascii;
};

// Independent reply builders for tests (checksums computed here, not by the program's codec).
std::string AsciiFrame(const std::vector<int>& bytes);
std::string RtuFrame(const std::vector<int>& bytes);
std::string Frame(const std::vector<int>& bytes, bool ascii);

}  // namespace krv::test
