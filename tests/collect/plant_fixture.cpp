/*
 * Starts and ends the processes behind a collector test and records what comes back over MQTT.
 * Station, PtyBus and Broker each own one child process: Start replaces it, and Stop ends it
 * through Terminate and drops it, so Stop may also come before Start or twice. MqttProbe works on
 * two threads: libmosquitto's own thread appends to messages_ and the test's thread takes copies,
 * both under mutex_. For a TLS broker, MakeCertificates has to run first with the same folder and
 * name, since the broker's configuration points at its files.
 */
#include "plant_fixture.h"

#include <mosquitto.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>

#include "support/system_program.h"

namespace krv::test {

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // The predicate gets one last look, because it may have come true since the loop tested
        // it.
        if (deadline.hasExpired()) return pred();
        // The probe's messages come on libmosquitto's thread: look again shortly.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; without this sleep the loop would
        // keep a core busy.
        QThread::msleep(5);
    }
    return true;
}

QString BuildDir() {
    return qEnvironmentVariable("KRV_BUILD_DIR");
}

QString SourceDir() {
    return qEnvironmentVariable("KRV_SOURCE_DIR");
}

quint16 FreeTcpPort() {
    QTcpServer server;
    // Port 0 lets the system pick a free port; a result of 0 means that listening failed.
    if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
    // The server closes as it goes out of scope, which frees the port for the caller to bind.
    return server.serverPort();
}

void Terminate(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        // SIGKILL cannot be caught, so this wait only collects the ended child. Both waits
        // together take at most 5 s.
        process.waitForFinished(2000);
    }
}

bool Station::Start(const QString& link, const QStringList& options) {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(BuildDir() + QStringLiteral("/sim/krvsim"),
                    QStringList{QStringLiteral("--link"), link} + options);
    if (!process_->waitForStarted(5000)) return false;
    // The pty's path on stdout tells that it is ready.
    return WaitUntil([this] { return process_->canReadLine() || process_->state() != QProcess::Running; },
                     5000) &&
           process_->state() == QProcess::Running && QFileInfo::exists(link);
}

void Station::Stop() {
    if (process_) Terminate(*process_);
    process_.reset();
}

bool PtyBus::Start(const QString& link, int baud, const QStringList& stationLinks) {
    process_ = std::make_unique<QProcess>();
    process_->setStandardErrorFile(QProcess::nullDevice());
    QStringList args{SourceDir() + QStringLiteral("/tests/collect/pty_bus.py"), QStringLiteral("--link"),
                     link, QStringLiteral("--baud"), QString::number(baud)};
    process_->start(QStringLiteral("python3"), args + stationLinks);
    if (!process_->waitForStarted(5000)) return false;
    // Here the text counts too: a script that exits without printing leaves an empty line, which
    // is not "ready", so Start returns false.
    return WaitUntil([this] { return process_->canReadLine() || process_->state() != QProcess::Running; },
                     5000) &&
           process_->readLine().trimmed() == "ready";
}

void PtyBus::Stop() {
    if (process_) Terminate(*process_);
    process_.reset();
}

bool MakeCertificates(const QString& folder, const QString& name) {
    const QString base = folder + QLatin1Char('/') + name;
    const auto openssl = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        // The exit code means something only after a normal exit, so a crash is ruled out first. A
        // missing openssl already fails in waitForFinished.
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const QString ext = base + QStringLiteral("-server.ext");
    QFile f(ext);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("subjectAltName = DNS:localhost, IP:127.0.0.1\nbasicConstraints = CA:FALSE\n");
    f.close();
    // Order matters: the CA signs the request that the second step makes, and && stops at the
    // first failure. With -nodes the keys have no passphrase, so nothing waits for one to be
    // typed.
    return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                    "/CN=" + name + " test CA", "-keyout", base + "-ca.key", "-out", base + "-ca.pem"}) &&
           openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
                    base + "-server.key", "-out", base + "-server.csr"}) &&
           openssl({"x509", "-req", "-in", base + "-server.csr", "-CA", base + "-ca.pem", "-CAkey",
                    base + "-ca.key", "-CAcreateserial", "-days", "2", "-extfile", ext, "-out",
                    base + "-server.pem"});
}

bool Broker::Start(const QString& folder, const QString& user, const QString& password) {
    return Run(folder, user, password, {});
}

bool Broker::StartWithTls(const QString& folder, const QString& name) {
    return Run(folder, {}, {}, name);
}

bool Broker::Run(const QString& folder, const QString& user, const QString& password,
                 const QString& tlsName) {
    port_ = FreeTcpPort();
    const QString conf = folder + QStringLiteral("/mosquitto.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Every listener has its own settings: what follows holds for all of them.
    QString text = QStringLiteral("per_listener_settings false\npersistence false\n");
    text += QStringLiteral("listener %1 127.0.0.1\n").arg(port_);
    if (!tlsName.isEmpty()) {
        tlsPort_ = FreeTcpPort();
        const QString base = folder + QLatin1Char('/') + tlsName;
        // The first arg fills %1 and the second fills every %2: folder /t and name a give
        // /t/a-ca.pem, /t/a-server.pem and /t/a-server.key.
        text += QStringLiteral(
                    "listener %1 127.0.0.1\ncafile %2-ca.pem\ncertfile %2-server.pem\n"
                    "keyfile %2-server.key\n")
                    .arg(tlsPort_)
                    .arg(base);
    }
    if (user.isEmpty()) {
        text += QStringLiteral("allow_anonymous true\n");
    } else {
        const QString passwords = folder + QStringLiteral("/mosquitto.passwd");
        QProcess make;
        // -c creates the file afresh and -b takes the password from the command line, so the tool
        // does not prompt.
        make.start(QStringLiteral("mosquitto_passwd"),
                   {QStringLiteral("-c"), QStringLiteral("-b"), passwords, user, password});
        if (!make.waitForFinished(10000) || make.exitCode() != 0) return false;
        text += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords);
    }
    // Started as root, the broker would read its password and key files as the mosquitto user, who
    // may not enter this test's private folder.
    if (::geteuid() == 0 && (!user.isEmpty() || !tlsName.isEmpty())) text += QStringLiteral("user root\n");
    f.write(text.toUtf8());
    // Closing flushes the text to disk, which must happen before the broker starts and reads it.
    f.close();
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(folder + QStringLiteral("/mosquitto.log"));
    process_->start(SystemProgram(QStringLiteral("mosquitto")), {QStringLiteral("-c"), conf});
    // True means only that the process runs, perhaps not yet listening; MqttProbe::Start retries
    // for that reason.
    return process_->waitForStarted(5000);
}

void Broker::Stop() {
    if (process_) Terminate(*process_);
    process_.reset();
}

MqttProbe::~MqttProbe() {
    if (mosq_) {
        // Disconnecting lets the network loop end, and the unforced stop then waits for its
        // thread. Only after that may the client be destroyed, as the thread's callbacks use it
        // and this probe.
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }
}

bool MqttProbe::Start(quint16 port, int timeoutMs, const QString& user, const QString& password) {
    mosquitto_lib_init();
    // Without a client id the library makes one up, which requires a clean session. The last
    // argument comes back to the message callback as self.
    mosq_ = mosquitto_new(nullptr, true, this);
    if (!mosq_) return false;
    if (!user.isEmpty())
        mosquitto_username_pw_set(mosq_, user.toUtf8().constData(), password.toUtf8().constData());
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
        static_cast<MqttProbe*>(self)->OnMessage(m->topic, m->payload, m->payloadlen, m->retain);
    });
    // Subscribing here, once the broker has accepted the login, also renews the subscription after
    // a reconnect, which a clean session would otherwise lose.
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void*, int rc) {
        if (rc == 0) mosquitto_subscribe(m, nullptr, "krv/#", 1);
    });
    // The broker may still be starting: try until it takes the connection.
    QDeadlineTimer deadline(timeoutMs);
    while (mosquitto_connect(mosq_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    // From here on the callbacks run on the library's thread; the login answer and the
    // subscription follow there, after Start has returned.
    return mosquitto_loop_start(mosq_) == MOSQ_ERR_SUCCESS;
}

void MqttProbe::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    // This only hands the message over at QoS 1; delivery happens later, so a test has to wait for
    // the effect.
    mosquitto_publish(mosq_, nullptr, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                      payload.constData(), 1, retain);
}

void MqttProbe::OnMessage(const char* topic, const void* payload, int length, bool retained) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The library frees the message after the callback, so topic and payload are copied.
    messages_.push_back(
        {QString::fromUtf8(topic), QByteArray(static_cast<const char*>(payload), length), retained});
}

std::vector<Received> MqttProbe::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

int MqttProbe::Count(const QString& topic) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                          [&](const Received& r) { return r.topic == topic; }));
}

QByteArray MqttProbe::Last(const QString& topic) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Searched from the newest end. An empty payload looks the same as no message; Count tells
    // them apart.
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
        if (it->topic == topic) return it->payload;
    return {};
}

std::vector<QJsonObject> MqttProbe::Json(const QString& topic) const {
    std::vector<QJsonObject> out;
    // Messages() locks mutex_ itself, so it must not be held here. A payload that is not a JSON
    // object still adds an entry, an empty object.
    for (const Received& r : Messages())
        if (r.topic == topic) out.push_back(QJsonDocument::fromJson(r.payload).object());
    return out;
}

}  // namespace krv::test
