// The TCP and RFC 2217 ports against a scripted server in the same process: what goes on the
// connection, what the link is told, and how the ports end when the server refuses, misbehaves or goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

#include "link/rfc2217_serial_port.h"
#include "link/tcp_serial_port.h"
#include "link/telnet_codec.h"

namespace krv {
namespace {

using namespace telnet;

bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

QByteArray Q(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

struct Recorder : SerialPortEvents {
    void OnTrigger(TriggerKind kind, int, int) override {
        if (kind == TriggerKind::Data)
            ++dataEvents;
        else
            ++timerEvents;
    }
    int timerEvents = 0;
    void OnPortClose() override { ++closes; }
    void OnPortFailure(const QString& reason) override { failures << reason; }
    int dataEvents = 0;
    int closes = 0;
    QStringList failures;
};

// One client at a time; everything it sends is kept.
class ScriptedServer {
public:
    ScriptedServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            peer_.reset(server_.nextPendingConnection());
            QObject::connect(peer_.get(), &QTcpSocket::readyRead, [this] { received += peer_->readAll(); });
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    bool Connected() const { return peer_ && peer_->state() == QAbstractSocket::ConnectedState; }
    void Send(const QByteArray& bytes) {
        peer_->write(bytes);
        peer_->flush();
    }
    void Drop() { peer_->close(); }
    void StopListening() { server_.close(); }
    // Waits until the client has sent what ends with tail; what came before it is consumed too.
    bool Expect(const QByteArray& tail) {
        if (!WaitFor([&] { return received.contains(tail); })) return false;
        received = received.mid(received.indexOf(tail) + tail.size());
        return true;
    }

    QByteArray received;

private:
    QTcpServer server_;
    std::unique_ptr<QTcpSocket> peer_;
};

LineSettings Line19200_7E2() {
    LineSettings line;
    line.portNumber = 5;
    line.baud = 19200;
    line.dataBits = 7;
    line.parity = Parity::Even;
    line.stopBits = 2;
    return line;
}

std::string TakeAll(SerialPort& port) {
    std::string out;
    for (int c = port.GetChar(); c >= 0; c = port.GetChar())
        out.push_back(static_cast<char>(c));
    return out;
}

TEST(TcpSerialPort, ARequestPutWhileConnectingGoesOutAndItsReplyComesBackAsItIs) {
    ScriptedServer server;
    TcpSerialPort port;
    Recorder events;
    port.SetEvents(&events);
    port.SetAddress(QStringLiteral("127.0.0.1"), server.Port());
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.PutString(std::string("\x01\x03\xFF\x00\x0D", 5)));
    ASSERT_TRUE(server.Expect(Bytes({1, 3, 255, 0, 13})));
    server.Send(Bytes({1, 3, 2, 255, 255}));
    ASSERT_TRUE(WaitFor([&] { return port.InBufferCount() == 5; }));
    EXPECT_GE(events.dataEvents, 1);
    EXPECT_EQ(TakeAll(port), std::string("\x01\x03\x02\xFF\xFF", 5));
    EXPECT_TRUE(events.failures.isEmpty());

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.PutString("x"));
    EXPECT_TRUE(WaitFor([&] { return events.closes == 1 && !server.Connected(); }));
    EXPECT_TRUE(events.failures.isEmpty()) << "a close is no failure";
}

// A late reply still in the server's port when a new connection opens answers none of its requests.
TEST(TcpSerialPort, WhatArrivesBeforeTheFirstRequestIsDropped) {
    ScriptedServer server;
    TcpSerialPort port;
    Recorder events;
    port.SetEvents(&events);
    port.SetAddress(QStringLiteral("127.0.0.1"), server.Port());
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(WaitFor([&] { return server.Connected() && port.LineReady(); }));
    server.Send(":0103020190\r\n");
    EXPECT_FALSE(WaitFor([&] { return port.InBufferCount() > 0; }, 200));
    ASSERT_TRUE(port.PutString("request"));
    ASSERT_TRUE(server.Expect("request"));
    server.Send("reply");
    ASSERT_TRUE(WaitFor([&] { return port.InBufferCount() == 5; }));
    EXPECT_EQ(TakeAll(port), "reply");
}

TEST(TcpSerialPort, TheServerDroppingTheConnectionIsAFailureWithTheReasonAndItOpensAgain) {
    ScriptedServer server;
    TcpSerialPort port;
    Recorder events;
    port.SetEvents(&events);
    port.SetAddress(QStringLiteral("127.0.0.1"), server.Port());
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(WaitFor([&] { return server.Connected() && port.LineReady(); }));
    server.Drop();
    ASSERT_TRUE(WaitFor([&] { return !events.failures.isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(events.failures.size(), 1);
    EXPECT_EQ(events.failures[0], QStringLiteral("tcp://127.0.0.1:%1: 服务器关闭了连接").arg(server.Port()));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.PutString("x"));
    EXPECT_EQ(events.closes, 0);

    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(port.PutString("again"));
    EXPECT_TRUE(server.Expect("again"));
}

TEST(TcpSerialPort, ARefusedConnectionEndsWithTheReason) {
    quint16 closedPort = 0;
    {
        ScriptedServer gone;
        closedPort = gone.Port();
    }
    TcpSerialPort port;
    Recorder events;
    port.SetEvents(&events);
    port.SetAddress(QStringLiteral("127.0.0.1"), closedPort);
    // The refusal may be known before Open returns, or come as the port's failure.
    const bool opened = port.Open();
    if (opened) {
        ASSERT_TRUE(WaitFor([&] { return !events.failures.isEmpty(); }));
    }
    const QString reason = opened ? events.failures.value(0) : port.LastError();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("tcp://127.0.0.1:%1: ").arg(closedPort)))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << reason.toStdString();
    EXPECT_FALSE(port.IsOpen());

    TcpSerialPort nowhere;
    EXPECT_FALSE(nowhere.Open()) << "no address";
}

// An RFC 2217 client connected to the scripted server, past the server's DO COM-PORT-OPTION.
class Rfc2217Session : public ::testing::Test {
protected:
    void SetUp() override {
        port.SetEvents(&events);
        port.SetAddress(QStringLiteral("127.0.0.1"), server.Port());
        port.SetLine(Line19200_7E2());
        port.SetConnectTimeoutMs(400);
        ASSERT_TRUE(port.Open());
        ASSERT_TRUE(server.Expect(Q(Negotiator().Start())));
    }
    // The four settings of the line, as the client must send them once port control is agreed.
    static QByteArray SettingsOf19200_7E2() {
        return Q(SetBaudRate(19200) + SetDataSize(7) + SetParity(comport::kParityEven) +
                 SetStopSize(comport::kStopTwo));
    }
    static QByteArray Answer(std::initializer_list<int> payload) {
        std::string p;
        for (int v : payload)
            p.push_back(static_cast<char>(v));
        return Q(Subnegotiation(kOptComPort, p));
    }
    // Port control agreed, the line set and confirmed, then the server's flow control suspends the data.
    void SetTheLineThenSuspend() {
        server.Send(Bytes({kIac, kDo, kOptComPort}));
        ASSERT_TRUE(server.Expect(SettingsOf19200_7E2()));
        server.Send(ConfirmAll());
        ASSERT_TRUE(WaitFor([&] { return port.LineReady(); }));
        server.Send(Answer({108}));
        ASSERT_TRUE(WaitFor([&] { return !port.LineReady(); }));
    }
    static QByteArray ConfirmAll() {
        return Answer({101, 0, 0, 0x4B, 0x00}) + Answer({102, 7}) + Answer({103, 3}) + Answer({104, 2});
    }

    ScriptedServer server;
    Rfc2217SerialPort port;
    Recorder events;
};

TEST_F(Rfc2217Session, TheLineIsSetFirstAndDataIsEscapedBothWays) {
    ASSERT_TRUE(port.PutString(std::string("\x01\x06\xFF\x00", 4)));
    server.Send(Bytes({kIac, kDo, kOptComPort, kIac, kWill, 1}));
    ASSERT_TRUE(server.Expect(SettingsOf19200_7E2() + Bytes({kIac, kDont, 1})));
    // Three of four confirmed: the request still waits.
    server.Send(Answer({101, 0, 0, 0x4B, 0x00}) + Answer({102, 7}) + Answer({103, 3}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(WaitFor([&] { return !server.received.isEmpty(); }, 200))
        << server.received.toHex().toStdString();
    server.Send(Answer({104, 2}));
    ASSERT_TRUE(server.Expect(Bytes({1, 6, 255, 255, 0})));
    EXPECT_TRUE(port.LineReady());

    // A reply with a 255 in it, a modem state notice in its middle.
    server.Send(Bytes({1, 6, kIac, kIac}) + Answer({107, 0x30}) + Bytes({0x0D}));
    ASSERT_TRUE(WaitFor([&] { return port.InBufferCount() == 4; }));
    EXPECT_EQ(TakeAll(port), std::string("\x01\x06\xFF\x0D", 4));
    ASSERT_TRUE(port.PutString(std::string("\xFF", 1)));
    EXPECT_TRUE(server.Expect(Bytes({255, 255})));
    EXPECT_TRUE(events.failures.isEmpty()) << events.failures.join(",").toStdString();
}

TEST_F(Rfc2217Session, FlowControlFromTheServerHoldsRequestsUntilItResumes) {
    SetTheLineThenSuspend();
    ASSERT_TRUE(port.PutString("held"));
    EXPECT_FALSE(WaitFor([&] { return server.received.contains("held"); }, 200));
    server.Send(Answer({109}));
    EXPECT_TRUE(server.Expect("held"));
}

// A request put while the server is still setting its line waits there, and so does its wait for a
// reply: otherwise the link would time it out and put the next one behind it, and both would go out
// together once the line is set.
TEST_F(Rfc2217Session, AHeldRequestsReplyWaitStartsWhenItGoesOut) {
    ASSERT_TRUE(port.PutString("first"));
    port.SetTimerTrigger(1, 1, true);  // one tick, 55 ms
    server.Send(Bytes({kIac, kDo, kOptComPort}));
    ASSERT_TRUE(server.Expect(SettingsOf19200_7E2()));
    EXPECT_FALSE(WaitFor([&] { return events.timerEvents > 0; }, 150)) << "no time-out while held";
    server.Send(ConfirmAll());
    ASSERT_TRUE(server.Expect("first"));
    EXPECT_TRUE(WaitFor([&] { return events.timerEvents == 1; }));
    EXPECT_TRUE(events.failures.isEmpty()) << events.failures.join(",").toStdString();
}

// Held by the server's flow control once the line is set, a request may time out; the one the link puts
// next replaces it, so that when the server resumes a single request goes out.
TEST_F(Rfc2217Session, ARequestPutWhileAnotherIsHeldReplacesIt) {
    SetTheLineThenSuspend();
    ASSERT_TRUE(port.PutString("first"));
    ASSERT_TRUE(port.PutString("second"));  // the link gave the first one up
    server.Send(Answer({109}));             // resume
    ASSERT_TRUE(WaitFor([&] { return server.received.contains("second"); }));
    EXPECT_FALSE(server.received.contains("first")) << server.received.toStdString();
}

// What the server passes on while it is still setting the line answers no request of ours, not even
// one already put and held: it is dropped, not told to the link as that request's reply.
TEST_F(Rfc2217Session, DataBeforeAHeldRequestGoesOutIsNoReply) {
    ASSERT_TRUE(port.PutString("first"));
    server.Send(Bytes({kIac, kDo, kOptComPort}));
    ASSERT_TRUE(server.Expect(SettingsOf19200_7E2()));
    server.Send(Bytes({1, 3, 2, 0x12, 0x34}));  // a late reply still in the server's port
    EXPECT_FALSE(WaitFor([&] { return events.dataEvents > 0; }, 150));
    server.Send(ConfirmAll());
    ASSERT_TRUE(server.Expect("first"));
    server.Send("reply");
    ASSERT_TRUE(WaitFor([&] { return port.InBufferCount() == 5; }));
    EXPECT_EQ(TakeAll(port), "reply");
}

TEST_F(Rfc2217Session, ServerThatRefusesOrSetsTheLineOtherwiseEndsTheConnection) {
    // Each case on a fresh session; the first is the one SetUp opened.
    struct Case {
        QByteArray script;  // after the client's opening
        const char* reason;
    };
    const Case cases[] = {
        {Bytes({kIac, kDont, kOptComPort}), "服务器不接受串口控制"},
        {Bytes({kIac, kDo, kOptComPort}) + Answer({101, 0, 0, 0x25, 0x80}),
         "服务器把串口设为 9600 波特, 而非 19200"},
        {Bytes({kIac, kDo, kOptComPort}) + Answer({101, 0, 0, 0x4B, 0x00}) + Answer({102, 8}),
         "服务器把串口设为 8 数据位, 而非 7"},
        {Bytes({kIac, kDo, kOptComPort}) + Answer({103, 2}), "服务器把串口设为 奇校验, 而非偶校验"},
        {Bytes({kIac, kDo, kOptComPort}) + Answer({104, 1}), "停止位代码 1, 而非 2 个停止位"},
        {Bytes({kIac, kDo, kOptComPort}), "服务器在 400 ms 内没有接受线路设定"},
        {QByteArray(), "服务器在 400 ms 内没有接受线路设定"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        if (!first) {
            events.failures.clear();
            ASSERT_TRUE(port.Open());
            ASSERT_TRUE(server.Expect(Q(Negotiator().Start())));
        }
        first = false;
        ASSERT_TRUE(port.PutString("data"));
        if (!c.script.isEmpty()) server.Send(c.script);
        ASSERT_TRUE(WaitFor([&] { return !events.failures.isEmpty(); }));
        EXPECT_TRUE(events.failures[0].contains(QString::fromUtf8(c.reason)))
            << events.failures[0].toStdString();
        EXPECT_TRUE(events.failures[0].startsWith(QStringLiteral("rfc2217://127.0.0.1:")));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(server.received.contains("data")) << "nothing went out on a line not set";
        ASSERT_TRUE(WaitFor([&] { return !server.Connected(); }));
    }
}

}  // namespace
}  // namespace krv
