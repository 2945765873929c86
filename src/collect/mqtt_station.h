// One station's connection to the MQTT broker (libmosquitto): its own client, so that its retained
// krv/<line>/<address>/online can carry a last will of its own ("offline" when the collector dies).
// It publishes the live values and the write results and, when writes are allowed, takes the set
// requests of krv/<line>/<address>/set. The network runs on libmosquitto's thread; what arrives is
// handed to the event loop.
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "collect/plant_config.h"

struct mosquitto;
struct mosquitto_message;

namespace krv::collect {

// "krv/<line>/<address>/<leaf>"
QString StationTopic(const QString& line, int address, const char* leaf);

class MqttStation : public QObject {
    Q_OBJECT

public:
    MqttStation(const MqttConfig& config, const QString& line, int address, QObject* parent = nullptr);
    ~MqttStation() override;

    // Starts connecting (and reconnecting) in the background; false with the reason when the client
    // cannot even be set up (TLS file, out of memory).
    bool Start(QString* why);

    void PublishLive(const QByteArray& json);
    void PublishResult(const QByteArray& json);
    // Retained; published again at every (re)connect.
    void PublishOnline(bool online);

    // Shutdown in two halves, so that many stations wait together: publish "offline" ...
    void BeginStop();
    // ... then wait (until deadlineMs of QDeadlineTimer's clock) for the broker to confirm it and
    // disconnect cleanly (no last will).
    void FinishStop(qint64 deadlineMs);

    bool Connected() const { return connected_; }

    // A message on .../set, on the event loop.
    std::function<void(const QByteArray& payload)> onSet;
    // A change of the broker connection worth a log line (never with the password).
    std::function<void(const QString& message)> onLog;

    // libmosquitto's callbacks (its thread).
    void OnConnect(int rc);
    void OnDisconnect(int rc);
    void OnMessage(const mosquitto_message* message);
    void OnPublish(int mid);
    // The library's own errors (a TLS handshake refused, say), which no callback above tells.
    void OnLibraryLog(int level, const char* text);

private:
    void Log(const QString& message);

    MqttConfig config_;
    QString line_;
    int address_;
    QByteArray liveTopic_, onlineTopic_, setTopic_, resultTopic_;
    std::unique_ptr<QLockFile> clientLock_;  // the client name held on this machine
    mosquitto* mosq_ = nullptr;
    bool loopStarted_ = false;
    std::atomic<bool> online_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> lastConnectRc_{-1};
    std::mutex mutex_;
    std::mutex logMutex_;
    QString lastLibraryError_;  // told once until the broker is connected again
    std::condition_variable acked_;
    int stopMid_ = -1;
    bool stopAcked_ = false;
};

// Calls mosquitto_lib_init once for the program.
void InitMosquitto();

}  // namespace krv::collect
