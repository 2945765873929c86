#include "collect/mqtt_station.h"

#include <mosquitto.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QMetaObject>
#include <chrono>
#include <cstring>

namespace krv::collect {

namespace {

constexpr int kQosStatus = 1;
constexpr int kQosLive = 0;

MqttStation* Self(void* user) {
    return static_cast<MqttStation*>(user);
}

}  // namespace

void InitMosquitto() {
    static const bool done = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)done;
}

QString StationTopic(const QString& line, int address, const char* leaf) {
    // One arg() call: a line name may hold "%1" itself, which a chain of calls would fill in.
    return QStringLiteral("krv/%1/%2/%3").arg(line, QString::number(address), QLatin1String(leaf));
}

MqttStation::MqttStation(const MqttConfig& config, const QString& line, int address, QObject* parent)
    : QObject(parent), config_(config), line_(line), address_(address) {
    liveTopic_ = StationTopic(line, address, "live").toUtf8();
    onlineTopic_ = StationTopic(line, address, "online").toUtf8();
    setTopic_ = StationTopic(line, address, "set").toUtf8();
    resultTopic_ = StationTopic(line, address, "result").toUtf8();
}

MqttStation::~MqttStation() {
    if (mosq_) {
        if (loopStarted_) {
            mosquitto_disconnect(mosq_);
            mosquitto_loop_stop(mosq_, true);
        }
        mosquitto_destroy(mosq_);
    }
}

void MqttStation::Log(const QString& message) {
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (onLog) onLog(message);
        },
        Qt::QueuedConnection);
}

bool MqttStation::Start(QString* why) {
    InitMosquitto();
    const QByteArray id =
        QStringLiteral("%1-%2-%3").arg(config_.clientId, line_, QString::number(address_)).toUtf8();
    // One client of a name on a broker: a second collector started on the same plant (by hand, beside
    // the service) would take the name over, the broker would throw each off in turn every second, and
    // the station be called offline by turns while it answers. Where no lock can be made the collector
    // goes on without one.
    const QByteArray where = config_.host.toUtf8() + ':' + QByteArray::number(config_.port) + ' ' + id;
    clientLock_ = std::make_unique<QLockFile>(
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("krvset-mqtt-%1.lock")
                          .arg(QString::fromLatin1(
                              QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex()))));
    clientLock_->setStaleLockTime(0);  // held for as long as the collector runs
    if (!clientLock_->tryLock(0) && clientLock_->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        clientLock_->getLockInfo(&pid, &host, &application);
        *why =
            QStringLiteral(
                "the MQTT client name %1 is in use at %2:%3 by another krvset collect (process %4); stop it, "
                "or give this plant another ClientId=")
                .arg(QString::fromUtf8(id), config_.host)
                .arg(config_.port)
                .arg(pid);
        return false;
    }
    mosq_ = mosquitto_new(id.constData(), true, this);
    if (!mosq_) {
        *why = QStringLiteral("the MQTT client cannot be created");
        return false;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!config_.user.isEmpty()) {
        const QByteArray user = config_.user.toUtf8();
        const QByteArray password = config_.password.toUtf8();
        mosquitto_username_pw_set(mosq_, user.constData(),
                                  password.isEmpty() ? nullptr : password.constData());
    }
    if (!config_.caFile.isEmpty()) {
        const QByteArray ca = config_.caFile.toLocal8Bit();
        const int rc = mosquitto_tls_set(mosq_, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *why = QStringLiteral("TLS with CA file %1: %2")
                       .arg(config_.caFile, QString::fromUtf8(mosquitto_strerror(rc)));
            return false;
        }
    }
    // The broker tells the world the station is gone when the collector dies without a goodbye.
    mosquitto_will_set(mosq_, onlineTopic_.constData(), 7, "offline", kQosStatus, true);
    mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* u, int rc) { Self(u)->OnConnect(rc); });
    mosquitto_disconnect_callback_set(mosq_, [](mosquitto*, void* u, int rc) { Self(u)->OnDisconnect(rc); });
    mosquitto_message_callback_set(
        mosq_, [](mosquitto*, void* u, const mosquitto_message* m) { Self(u)->OnMessage(m); });
    mosquitto_publish_callback_set(mosq_, [](mosquitto*, void* u, int mid) { Self(u)->OnPublish(mid); });
    mosquitto_log_callback_set(
        mosq_, [](mosquitto*, void* u, int level, const char* text) { Self(u)->OnLibraryLog(level, text); });
    mosquitto_reconnect_delay_set(mosq_, 1, 30, true);
    const QByteArray host = config_.host.toUtf8();
    int rc = mosquitto_connect_async(mosq_, host.constData(), config_.port, config_.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO && rc != MOSQ_ERR_TLS) {
        *why = QStringLiteral("MQTT broker %1:%2: %3")
                   .arg(config_.host)
                   .arg(config_.port)
                   .arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    // A broker not up yet is no reason to stop: the loop keeps trying. Nor is a TLS handshake refused
    // here already (a quick broker answers before the call returns; otherwise the loop meets the same
    // refusal): either way the collector goes on recording, and the library's own error, told
    // through its log, says why.
    if (rc == MOSQ_ERR_ERRNO)
        Log(QStringLiteral("MQTT broker %1:%2 not reachable yet; retrying")
                .arg(config_.host)
                .arg(config_.port));
    rc = mosquitto_loop_start(mosq_);
    if (rc != MOSQ_ERR_SUCCESS) {
        *why = QStringLiteral("the MQTT network thread: %1").arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    loopStarted_ = true;
    return true;
}

void MqttStation::OnConnect(int rc) {
    const int before = lastConnectRc_.exchange(rc);
    if (rc != 0) {
        connected_ = false;
        if (before != rc)
            Log(QStringLiteral("MQTT broker %1:%2 refused %3: %4")
                    .arg(config_.host)
                    .arg(config_.port)
                    .arg(QString::fromUtf8(onlineTopic_.left(onlineTopic_.size() - 7)),
                         QString::fromUtf8(mosquitto_connack_string(rc))));
        return;
    }
    connected_ = true;
    {
        std::lock_guard<std::mutex> lock(logMutex_);
        lastLibraryError_.clear();
    }
    const char* state = online_ ? "online" : "offline";
    mosquitto_publish(mosq_, nullptr, onlineTopic_.constData(), static_cast<int>(strlen(state)), state,
                      kQosStatus, true);
    if (config_.allowWrites) mosquitto_subscribe(mosq_, nullptr, setTopic_.constData(), 1);
    if (before != 0 && before != -1)
        Log(QStringLiteral("MQTT broker %1:%2 connected again").arg(config_.host).arg(config_.port));
}

void MqttStation::OnDisconnect(int rc) {
    connected_ = false;
    if (rc != 0) {
        lastConnectRc_ = -2;
        Log(QStringLiteral("MQTT connection to %1:%2 lost; retrying").arg(config_.host).arg(config_.port));
    }
}

void MqttStation::OnLibraryLog(int level, const char* text) {
    if (level != MOSQ_LOG_ERR || !text) return;
    const QString error = QString::fromUtf8(text);
    {
        // The library tries again and again: the same error is told once.
        std::lock_guard<std::mutex> lock(logMutex_);
        if (error == lastLibraryError_) return;
        lastLibraryError_ = error;
    }
    Log(QStringLiteral("MQTT broker %1:%2: %3").arg(config_.host).arg(config_.port).arg(error));
}

void MqttStation::OnMessage(const mosquitto_message* message) {
    if (!message || !message->topic || setTopic_ != message->topic) return;
    if (message->retain) {
        // The broker kept this request from before the subscription and hands it out again at every
        // reconnect: carried out, it would write an old set value over whatever was set since.
        Log(QStringLiteral("a set request on %1 kept by the broker (published with retain) is not carried "
                           "out; publish set requests without the retain flag")
                .arg(QString::fromUtf8(setTopic_)));
        return;
    }
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    QMetaObject::invokeMethod(
        this,
        [this, payload] {
            if (onSet) onSet(payload);
        },
        Qt::QueuedConnection);
}

void MqttStation::OnPublish(int mid) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mid == stopMid_) {
        stopAcked_ = true;
        acked_.notify_all();
    }
}

void MqttStation::PublishLive(const QByteArray& json) {
    if (!mosq_ || !connected_) return;  // live values are not queued for a broker that is away
    mosquitto_publish(mosq_, nullptr, liveTopic_.constData(), static_cast<int>(json.size()), json.constData(),
                      kQosLive, false);
}

void MqttStation::PublishResult(const QByteArray& json) {
    if (!mosq_) return;
    mosquitto_publish(mosq_, nullptr, resultTopic_.constData(), static_cast<int>(json.size()),
                      json.constData(), kQosStatus, false);
}

void MqttStation::PublishOnline(bool online) {
    online_ = online;
    if (!mosq_ || !connected_) return;  // told at the next connect
    const char* state = online ? "online" : "offline";
    mosquitto_publish(mosq_, nullptr, onlineTopic_.constData(), static_cast<int>(strlen(state)), state,
                      kQosStatus, true);
}

void MqttStation::BeginStop() {
    online_ = false;
    if (!mosq_ || !connected_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    int mid = -1;
    if (mosquitto_publish(mosq_, &mid, onlineTopic_.constData(), 7, "offline", kQosStatus, true) ==
        MOSQ_ERR_SUCCESS)
        stopMid_ = mid;
}

void MqttStation::FinishStop(qint64 deadlineMs) {
    if (!mosq_) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const qint64 left = std::max<qint64>(0, deadlineMs - QDeadlineTimer::current().deadline());
        if (stopMid_ >= 0)
            acked_.wait_for(lock, std::chrono::milliseconds(left), [this] { return stopAcked_; });
    }
    if (loopStarted_) {
        const bool wasConnected = connected_;
        mosquitto_disconnect(mosq_);
        // A client still trying to reach its broker is stopped where it waits.
        mosquitto_loop_stop(mosq_, !wasConnected);
        loopStarted_ = false;
    }
}

}  // namespace krv::collect
