// One serial line of the plant as a Modbus master sees it: a port (device, tcp:// or rfc2217://) with
// its line settings and framing, and one transaction at a time to any station on it. A request is
// answered by exactly one outcome: the reply checked against the request (the codec's CheckReply), a
// time-out, or the port lost. After a reply that was refused, or a time-out with nothing come, the next
// request waits for a quiet line, so that a late answer cannot be taken for the next request's.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "link/modbus_frame.h"
#include "link/port_reason.h"
#include "link/serial_port.h"

namespace krv {
class PortSwitch;
}

namespace krv::collect {

struct Transaction {
    int address = 1;
    bool write = false;  // function 06; otherwise 03
    uint16_t reg = 0;
    int countOrValue = 1;  // registers to read, or the value to write
};

struct TransactionResult {
    modbus::ReplyOutcome outcome = modbus::ReplyOutcome::TimedOut;
    int exceptionCode = 0;
    int count = 0;  // registers read
    std::array<uint16_t, modbus::kMaxRegValues> words{};
    int64_t elapsedMs = 0;  // request sent to outcome
    std::string why;        // what did not match, for a frame that came and was refused
    bool Answered() const {
        return outcome == modbus::ReplyOutcome::Accepted || outcome == modbus::ReplyOutcome::Exception;
    }
};

class ModbusLine : public QObject, public SerialPortEvents {
    Q_OBJECT

public:
    // port: a device path, tcp://HOST:PORT or rfc2217://HOST:PORT.
    ModbusLine(const QString& port, const LineSettings& settings, bool ascii, int timeoutMs,
               QObject* parent = nullptr);
    ~ModbusLine() override;

    bool Open();
    void Close();
    bool IsOpen() const;
    // After Open: other programs that have the device open too, else none.
    PortProblem Sharing() const;
    // Why the port could not be opened or was lost, in the port's own words.
    QString Problem() const { return problem_; }
    bool Ascii() const { return ascii_; }
    int TimeoutMs() const { return timeoutMs_; }
    bool Busy() const { return busy_; }

    // Sends the request (after a quiet line when the last reply was refused or timed out) and calls done
    // exactly once, from the event loop. One at a time: a call while Busy() is a programming error and is
    // answered Cancelled.
    void Start(const Transaction& t, std::function<void(const TransactionResult&)> done);

    // Told when the line is seen to hand every request back before the reply (an RS-485 adapter's local
    // echo); the echo is passed over from then on.
    std::function<void()> onEcho;
    // Told when the port fails while open (after the current transaction ends Cancelled).
    std::function<void(const QString& reason)> onLost;
    // Told when the port is open for requests: a device from within Open, a server once its connection
    // is made (and, for RFC 2217, the line agreed). A server's failure before then is a refused open.
    std::function<void()> onOpened;

    // SerialPortEvents
    void OnTrigger(TriggerKind kind, int handle, int count) override;
    void OnPortClose() override {}
    void OnPortFailure(const QString& reason) override;

private:
    void Send();
    void Collect();
    bool Complete() const;
    bool LengthKnown() const;
    void Finish(modbus::ReplyOutcome forced = modbus::ReplyOutcome::Accepted, bool force = false);
    int SilenceMs() const;
    qint64 FrameGapNs() const;

    std::unique_ptr<PortSwitch> port_;
    LineSettings settings_;
    bool ascii_;
    int timeoutMs_;
    QString problem_;
    bool busy_ = false;
    bool resync_ = false;
    Transaction t_;
    modbus::ExpectedReply expected_;
    std::function<void(const TransactionResult&)> done_;
    std::string collected_;
    // The request as sent, to tell the line's echo of it: seen in this transaction, and in the last
    // read answered (a write's echo is its answer's very bytes, told apart only where reads show echo).
    std::string sent_;
    bool echoSeen_ = false;
    bool lineEchoes_ = false;
    void NoteEcho();
    QTimer timeout_;
    QTimer silence_;  // RTU: a reply ends at the line's silence; also the quiet wait before a request
    QTimer gap_;      // RTU: the silence between the last reply and the next request
    QElapsedTimer clock_;
    QElapsedTimer sinceByte_;
};

}  // namespace krv::collect
