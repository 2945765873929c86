#include "app_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>

#include "link/serial_link.h"
#include "ui/forms/click_panel.h"
#include "ui/forms/radio_group.h"
#include "ui/forms/string_grid.h"
#include "ui/screens/live_presenter.h"
#include "ui/screens/main_window.h"

namespace krv::test {

namespace {

QString SimProgram() {
    const QString build = qEnvironmentVariable("KRV_BUILD_DIR");
    return build + QStringLiteral("/sim/krvsim");
}

// The controller's reply to the last request may still be on its way when the port closes, and a
// pseudo-terminal keeps what reached it for the next opener, who would take it for the start of the
// reply to its first request. A real port loses what arrives while it is closed: so does this one,
// once the reply has had the moment to come.
void SettleAfterClose(const QString& terminal) {
    RunFor(100);
    const int fd = ::open(terminal.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    tcflush(fd, TCIFLUSH);
    ::close(fd);
}

Colour ToColour(const QColor& c) {
    return static_cast<Colour>(c.rgb() & 0xFFFFFF);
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

void EndProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

void SimProcess::Stop() {
    if (!process_) return;
    EndProcess(*process_);
    err_ += QString::fromLocal8Bit(process_->readAllStandardError());
    process_.reset();
}

QString SimProcess::Output() const {
    if (process_) {
        // What the simulator has written so far, not only what the event loop has taken in: it logs a
        // request before it answers, so a test that has seen the answer must find the request logged,
        // whichever of the two descriptors the event loop served first.
        const QProcess::ProcessChannel channel = process_->readChannel();
        process_->setReadChannel(QProcess::StandardError);
        process_->waitForReadyRead(0);
        process_->setReadChannel(channel);
        err_ += QString::fromLocal8Bit(process_->readAllStandardError());
    }
    return err_;
}

QStringList SimProcess::LogLines() const {
    QStringList lines;
    for (const QString& line : Output().split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String(" rx ")) || line.contains(QLatin1String(" tx ")) ||
            line.contains(QLatin1String(" ignored")))
            lines << line.trimmed();
    }
    return lines;
}

QWidget* Operator::Widget(const QString& name) const {
    QWidget* w = host_.Find(name);
    if (!w) ADD_FAILURE() << "no control " << name.toStdString() << " in " << host_.Name().toStdString();
    return w;
}

void Operator::Type(const QString& name, const QString& text) {
    QWidget* w = Widget(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setFocus();
        edit->setText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(w); box && box->isEditable()) {
        box->setEditText(text);
    } else if (w) {
        ADD_FAILURE() << name.toStdString() << " takes no typing";
    }
}

void Operator::PressEnter(const QString& name) {
    QWidget* w = Widget(name);
    if (!w) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &release);
}

void Operator::Click(const QString& name) {
    QWidget* w = Widget(name);
    if (auto* panel = qobject_cast<ClickPanel*>(w))
        emit panel->clicked();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->click();  // a check box toggles and reports it
    else if (w)
        ADD_FAILURE() << name.toStdString() << " cannot be clicked";
}

void Operator::DoubleClick(const QString& name) {
    QWidget* w = Widget(name);
    if (auto* panel = qobject_cast<ClickPanel*>(w)) {
        emit panel->doubleClicked();
    } else if (w) {
        const QPointF at(2, 2);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(w, &dbl);
    }
}

void Operator::Choose(const QString& name, int index) {
    QWidget* w = Widget(name);
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    } else if (auto* group = qobject_cast<RadioGroup*>(w)) {
        group->Select(index);
        emit group->itemChosen(index);
    } else if (w) {
        ADD_FAILURE() << name.toStdString() << " has no entries to choose";
    }
}

void Operator::ChooseCell(const QString& name, int col, int row) {
    if (auto* grid = qobject_cast<StringGrid*>(Widget(name))) grid->setCurrentCell(row, col);
}

void Operator::SetSpin(const QString& name, int value) {
    if (auto* spin = qobject_cast<QSpinBox*>(Widget(name))) spin->setValue(value);
}

bool Operator::Shown(const QString& name) const {
    QWidget* w = Widget(name);
    return w && !w->isHidden() && w->isVisibleTo(host_.Root());
}

Colour Operator::Background(const QString& name) const {
    auto* panel = qobject_cast<ClickPanel*>(Widget(name));
    return panel && panel->Background() ? ToColour(*panel->Background()) : 0;
}

Colour Operator::TextColour(const QString& name) const {
    auto* panel = qobject_cast<ClickPanel*>(Widget(name));
    return panel ? ToColour(panel->TextColour()) : 0;
}

Bevel Operator::BevelOf(const QString& name) const {
    auto* panel = qobject_cast<ClickPanel*>(Widget(name));
    return panel ? panel->BevelKind() : Bevel::None;
}

bool Operator::Lit(const QString& name, Colour colour) const {
    return BevelOf(name) == Bevel::Raised && Background(name) == colour && TextColour(name) == colour::kWhite;
}

bool Operator::Dark(const QString& name) const {
    return BevelOf(name) == Bevel::Lowered && Background(name) == colour::kMediumGray &&
           TextColour(name) == colour::kSilver;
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
    StartApp();
    return true;
}

void AppFixture::RestartApp() {
    app.reset();
    SettleAfterClose(simPath);
    StartApp();
}

void AppFixture::StartApp() {
    AppOptions options;
    options.ports[1] = com1.isEmpty() ? simPath : com1;
    options.prompts = &prompts;
    options.scale = 1.0;
    options.discoverDevices = false;
    options.defaultsFile =
        qEnvironmentVariable("KRV_SOURCE_DIR") + QStringLiteral("/data/krvset-defaults.ini");
    options.userConfigFile = config_.path() + QStringLiteral("/krvset.ini");
    app = std::make_unique<Application>(options);
    app->Show();
    QCoreApplication::processEvents();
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

FormHost& AppFixture::MainHost() {
    return app->Main().Host();
}

bool AppFixture::Reconnect(int timeoutMs) {
    if (State().link.bConnected) app->Link().StartBtClick();
    if (State().link.bConnected) return false;
    SettleAfterClose(simPath);
    return Connect(timeoutMs);
}

bool AppFixture::WaitParamsRead(int timeoutMs) {
    // Seen from inside the live block, so that a pass which has still to take the parameters up again
    // (after a write sent while the block was being read) has done so; then until the live display
    // shows what was decoded by then.
    return WaitFor(
               [this] {
                   const PollState& p = State().poll;
                   return State().link.bConnected && !State().writes.Pending() && !p.bScanParams &&
                          !p.bProgramRead && p.iScanStep <= 6;
               },
               timeoutMs) &&
           WaitDisplayed();
}

bool AppFixture::WaitDisplayed(int timeoutMs) {
    const uint64_t decoded = app->LiveDisplay().Decoded();
    return WaitFor([this, decoded] { return app->LiveDisplay().Painted() >= decoded; }, timeoutMs);
}

QString AppFixture::WorkFileLine(const QString& name) const {
    QFile file(work_.path() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readLine()).trimmed();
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

bool AppFixture::ConnectPolling(int timeoutMs) {
    app->Link().StartBtClick();
    if (!State().link.bConnected) return false;
    // The version is read once per connection; against a faulty line that one reply may be lost.
    const long before = State().link.iRepliesAccepted;
    return WaitFor([this, before] { return State().link.iRepliesAccepted > before + 1; }, timeoutMs);
}

}  // namespace krv::test
