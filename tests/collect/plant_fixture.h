// A small plant for the collector's tests: krvsim stations on pseudo-terminals, each line a pty bus
// (tests/collect/pty_bus.py) that joins several stations to one master end, a mosquitto broker on
// 127.0.0.1 at a free port, and an MQTT probe (libmosquitto) that keeps every message it receives.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

// Texts in test messages as text.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}

struct mosquitto;

namespace krv::test {

// Runs the event loop until pred holds or timeoutMs passed; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);

QString BuildDir();
QString SourceDir();
// A TCP port on 127.0.0.1 that nothing listens on now.
quint16 FreeTcpPort();

// A child process ended with SIGTERM (then SIGKILL after 3 s).
void Terminate(QProcess& process);

class Station {
public:
    ~Station() { Stop(); }
    // krvsim with its pty linked at link; false when it did not start.
    bool Start(const QString& link, const QStringList& options);
    void Stop();  // SIGTERM: it removes its link as it goes
    bool Running() const { return process_ && process_->state() == QProcess::Running; }

private:
    std::unique_ptr<QProcess> process_;
};

class PtyBus {
public:
    ~PtyBus() { Stop(); }
    bool Start(const QString& link, int baud, const QStringList& stationLinks);
    void Stop();

private:
    std::unique_ptr<QProcess> process_;
};

// Files of a small certificate authority made with openssl in folder: <name>-ca.pem, and a server
// certificate it signed for localhost and 127.0.0.1 (<name>-server.pem, its key <name>-server.key).
bool MakeCertificates(const QString& folder, const QString& name);

class Broker {
public:
    ~Broker() { Stop(); }
    // With a user, the broker takes only that user with that password (no anonymous clients).
    bool Start(const QString& folder, const QString& user = {}, const QString& password = {});
    // As Start, with a second listener at TlsPort() that speaks TLS only, with the server
    // certificate of MakeCertificates(folder, name).
    bool StartWithTls(const QString& folder, const QString& name);
    void Stop();
    quint16 Port() const { return port_; }
    quint16 TlsPort() const { return tlsPort_; }

private:
    bool Run(const QString& folder, const QString& user, const QString& password, const QString& tlsName);
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    quint16 tlsPort_ = 0;
};

struct Received {
    QString topic;
    QByteArray payload;
    bool retained = false;
};

class MqttProbe {
public:
    ~MqttProbe();
    // Connects and subscribes to krv/#; false when the broker does not take it within timeoutMs.
    bool Start(quint16 port, int timeoutMs, const QString& user = {}, const QString& password = {});
    // Retained: the broker keeps it and hands it to every later subscriber, flagged as retained.
    void Publish(const QString& topic, const QByteArray& payload, bool retain = false);

    std::vector<Received> Messages() const;
    int Count(const QString& topic) const;
    // The last payload on the topic; empty when none came.
    QByteArray Last(const QString& topic) const;
    // Every payload on the topic so far, as JSON objects, oldest first.
    std::vector<QJsonObject> Json(const QString& topic) const;

    void OnMessage(const char* topic, const void* payload, int length, bool retained);

private:
    mosquitto* mosq_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Received> messages_;
};

}  // namespace krv::test
