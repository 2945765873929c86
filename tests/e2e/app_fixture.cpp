#include "app_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include "link/serial_link.h"
#include "ui/Main.h"

namespace krv::test {

namespace {

QString SimProgram() {
    const QString build = qEnvironmentVariable("KRV_BUILD_DIR");
    return build + QStringLiteral("/sim/krvsim");
}

}  // namespace

bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool SimProcess::Start(const QStringList& options, QString* path) {
    process_ = std::make_unique<QProcess>();
    process_->setProgram(SimProgram());
    process_->setArguments(options);
    process_->start();
    if (!process_->waitForStarted(5000)) return false;
    QElapsedTimer t;
    t.start();
    QByteArray line;
    while (t.elapsed() < 5000) {
        if (process_->canReadLine()) {
            line = process_->readLine().trimmed();
            break;
        }
        process_->waitForReadyRead(100);
    }
    *path = QString::fromLocal8Bit(line);
    return !path->isEmpty();
}

void SimProcess::Stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    err_ += QString::fromLocal8Bit(process_->readAllStandardError());
    process_.reset();
}

QString SimProcess::Output() const {
    if (process_) err_ += QString::fromLocal8Bit(process_->readAllStandardError());
    return err_;
}

AppFixture::AppFixture() {
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(work_.path());
}

AppFixture::~AppFixture() {
    app.reset();
    sim.Stop();
    QDir::setCurrent(previousDir_);
}

bool AppFixture::Start(const QStringList& simOptions) {
    if (!StartSim(simOptions)) return false;
    AppOptions options;
    options.ports[1] = simPath;
    options.prompts = &prompts;
    options.scale = 1.0;
    options.discoverDevices = false;
    options.defaultsFile =
        qEnvironmentVariable("KRV_SOURCE_DIR") + QStringLiteral("/data/krvset-defaults.ini");
    options.userConfigFile = config_.path() + QStringLiteral("/krvset.ini");
    app = std::make_unique<Application>(options);
    app->Show();
    QCoreApplication::processEvents();
    return true;
}

bool AppFixture::StartSim(const QStringList& simOptions) {
    // The program is given a fixed link to the simulator's terminal, so a restarted simulator is found
    // under the same name, as a controller on the same adapter would be.
    simPath = work_.path() + QStringLiteral("/krv-pty");
    QString pty;
    return sim.Start(QStringList{QStringLiteral("--link"), simPath, QStringLiteral("--quiet")} + simOptions,
                     &pty);
}

WindowFields& AppFixture::Main() {
    return app->Main().Fields();
}

void AppFixture::SetLinkBar(int baudIndex, int dataIndex, int parityIndex, int stopIndex, bool ascii,
                            int address) {
    WindowFields& f = Main();
    f.SelectEntry(QStringLiteral("ComBaudrate"), baudIndex);
    f.SelectEntry(QStringLiteral("ComDataLen"), dataIndex);
    f.SelectEntry(QStringLiteral("ComParity"), parityIndex);
    f.SelectEntry(QStringLiteral("ComStopBit"), stopIndex);
    f.SetChecked(QStringLiteral("ComProtocol"), ascii);
    f.SetSpinValue(QStringLiteral("ComAddr"), address);
}

bool AppFixture::Connect(int timeoutMs) {
    Main().SetText(QStringLiteral("Version"), QStringLiteral("?"));
    app->Link().StartBtClick();
    if (!State().link.bConnected) return false;
    return WaitFor([this] { return Main().Text(QStringLiteral("Version")) != QStringLiteral("?"); },
                   timeoutMs);
}

}  // namespace krv::test
