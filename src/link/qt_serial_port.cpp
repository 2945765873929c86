#include "link/qt_serial_port.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace krv {

namespace {
// Off by default; QT_LOGGING_RULES="krv.port.info=true" shows what the device made of the line settings.
Q_LOGGING_CATEGORY(lcPort, "krv.port", QtWarningMsg)
}  // namespace

QtSerialPortAdapter::QtSerialPortAdapter(PortAssignment ports, QObject* parent)
    : QObject(parent), ports_(std::move(ports)) {
    replyTimer_.setSingleShot(true);
    replyTimer_.setTimerType(Qt::PreciseTimer);
    connect(&replyTimer_, &QTimer::timeout, this, &QtSerialPortAdapter::OnReplyTimer);
    lookTimer_.setSingleShot(true);
    lookTimer_.setTimerType(Qt::PreciseTimer);
    connect(&lookTimer_, &QTimer::timeout, this, &QtSerialPortAdapter::OnLookTimer);
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialPortAdapter::OnReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPortAdapter::OnError);
}

QString QtSerialPortAdapter::DevicePath(int number) const {
    return number >= 1 && number <= 20 && ports_.present[number] ? ports_.paths[number] : QString();
}

PortProblem QtSerialPortAdapter::Sharing() const {
    // A program that has the terminal open too without holding it (a forgotten cat, a terminal program
    // that takes no lock, ModemManager probing a new adapter) reads the controller's replies before we
    // do. The line is ours all the same; the operator is told who else reads it.
    PortProblem p;
    if (!port_.isOpen()) return p;
    const QString path = DevicePath(line_.portNumber);
    const QStringList others = DeviceHolders(path);
    if (others.isEmpty()) return p;
    p.kind = PortProblemKind::Shared;
    p.device = path;
    p.detail = others.join(QStringLiteral(", "));
    return p;
}

bool QtSerialPortAdapter::Open() {
    const QString path = DevicePath(line_.portNumber);
    if (path.isEmpty()) {
        lastError_ = QStringLiteral("COM%1 is not assigned to a device").arg(line_.portNumber);
        Report(NotAssignedProblem(line_.portNumber));
        return false;
    }
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        lastError_ = port_.errorString();
        Report(ExplainOpenFailure(path, port_.error(), lastError_));
        return false;
    }
    problem_ = PortProblem();
    configuring_ = true;
    const bool ok = port_.setBaudRate(line_.baud) &&
                    port_.setDataBits(line_.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8) &&
                    port_.setParity(line_.parity == Parity::Even  ? QSerialPort::EvenParity
                                    : line_.parity == Parity::Odd ? QSerialPort::OddParity
                                                                  : QSerialPort::NoParity) &&
                    port_.setStopBits(line_.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        // A pseudo-terminal takes the baud rate and stop bits but not every data-bit setting; what it
        // keeps is what the far end sees, so a refused setting is not a failed open and not worth a
        // warning. A real device that refuses one talks otherwise than the controller: that is.
        const QString device = QFileInfo(path).canonicalFilePath();
        if (device.startsWith(QLatin1String("/dev/pts/")))
            qCInfo(lcPort, "serial port %s: the pseudo-terminal keeps its own line settings (%s)",
                   qPrintable(path), qPrintable(port_.errorString()));
        else
            qWarning("serial port %s: %s", qPrintable(path), qPrintable(port_.errorString()));
        port_.clearError();
    }
    configuring_ = false;
    // Whatever the line held before this connection belongs to no request of ours.
    port_.clear(QSerialPort::AllDirections);
    buffer_.Clear();
    RequestLowLatency();
    pacing_.SetCharTime(ReplyPacing::CharTime(line_));
    pacing_.Reset();
    TakeOverReading();
    return true;
}

void QtSerialPortAdapter::TakeOverReading() {
#ifdef __linux__
    // QSerialPort watches the terminal with a read notifier of its own and reads whatever comes, one
    // wake-up per piece. It is switched off (it is QSerialPort's only read watch; with any other
    // number of them the port is left to QSerialPort) and the terminal read here instead.
    const int fd = static_cast<int>(port_.handle());
    QSocketNotifier* qtRead = nullptr;
    int readWatches = 0;
    for (QSocketNotifier* watch : port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
        if (watch->type() == QSocketNotifier::Read && watch->socket() == fd) {
            qtRead = watch;
            ++readWatches;
        }
    if (readWatches != 1 || fd < 0 || ::ioctl(fd, TCGETS, &tio_) != 0) return;
    qtRead->setEnabled(false);
    qtReadWatch_ = qtRead;
    // Non-canonical reads with no inter-character timer: VMIN alone says when the terminal is readable.
    tio_.c_cc[VMIN] = 1;
    tio_.c_cc[VTIME] = 0;
    (void)::ioctl(fd, TCSETS, &tio_);
    minimum_ = 1;
    readWatch_ = new QSocketNotifier(port_.handle(), QSocketNotifier::Read, this);
    connect(readWatch_, &QSocketNotifier::activated, this, &QtSerialPortAdapter::OnReadable);
    justSent_ = false;
    firstLook_ = false;
#endif
}

void QtSerialPortAdapter::StopReading() {
    lookTimer_.stop();
    delete readWatch_;  // before the descriptor closes
    readWatch_ = nullptr;
    qtReadWatch_ = nullptr;
    justSent_ = false;
    firstLook_ = false;
    unseen_ = false;
}

void QtSerialPortAdapter::RequestLowLatency() {
#ifdef __linux__
    // USB adapters otherwise hold received bytes back for up to 16 ms. A pseudo-terminal refuses: fine.
    const int fd = static_cast<int>(port_.handle());
    serial_struct ss{};
    if (fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &ss) == 0) {
        ss.flags |= ASYNC_LOW_LATENCY;
        (void)::ioctl(fd, TIOCSSERIAL, &ss);
    }
#endif
}

void QtSerialPortAdapter::Close() {
    replyTimer_.stop();
    StopReading();
    const bool wasOpen = port_.isOpen();
    if (wasOpen) port_.close();
    buffer_.Clear();
    if (wasOpen)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (events_) events_->OnPortClose();
            },
            Qt::QueuedConnection);
}

void QtSerialPortAdapter::SetTimerTrigger(int handle, int ticks, bool activate) {
    if (handle != 1) return;
    if (!activate || !port_.isOpen()) {
        replyTimer_.stop();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    replyDeadline_ = now + std::chrono::milliseconds(ticks * kTickMs);
    // A running timer that comes due no later than the new deadline is left alone: at its expiry it is
    // started again for what is left.
    if (!replyTimer_.isActive() || replyTimerDue_ > replyDeadline_) ArmReplyTimer(now);
}

void QtSerialPortAdapter::ArmReplyTimer(std::chrono::steady_clock::time_point now) {
    using namespace std::chrono;
    // Rounded up: the trigger never expires before its deadline.
    const auto left = ceil<milliseconds>(replyDeadline_ - now);
    replyTimerDue_ = now + left;
    replyTimer_.start(static_cast<int>(left.count()));
}

void QtSerialPortAdapter::OnReplyTimer() {
    const auto now = std::chrono::steady_clock::now();
    if (now < replyDeadline_) {
        ArmReplyTimer(now);  // bytes came since it was started: the quiet time counts from the last
        return;
    }
    if (readWatch_) {
        // Bytes the terminal held back were not silence: they are told first, and the link decides
        // again from there.
        const int got = Drain();
        if (got < 0) return;
        if (got > 0) {
            HandOn(got, false);
            return;
        }
    }
    Deliver(TriggerKind::Timer, 1, 0);
}

void QtSerialPortAdapter::Deliver(TriggerKind kind, int handle, int count) {
    const unsigned awaitsBefore = awaits_;
    if (events_) events_->OnTrigger(kind, handle, count);
    // Nothing awaited any more (the reply ended, the line is waited on to be quiet, a pause): every
    // byte is told at once again.
    if (awaits_ == awaitsBefore && readWatch_ && port_.isOpen()) {
        lookTimer_.stop();
        WatchFor(1);
    }
}

void QtSerialPortAdapter::AwaitReply(int chars) {
    ++awaits_;
    if (!readWatch_ || !port_.isOpen()) return;
    chars = std::max(chars, 1);
    const auto now = std::chrono::steady_clock::now();
    if (justSent_) {
        // The reply cannot be whole before it is carried: nothing is watched until shortly before.
        justSent_ = false;
        unseen_ = true;
        replyChars_ = chars;
        const auto firstLook = pacing_.FirstLook(sentAt_, sentChars_, chars);
        firstLook_ = pacing_.LookFirst(chars, firstLook, now);
        if (firstLook_) {
            readWatch_->setEnabled(false);
            LookAt(firstLook);
        } else {
            // Too short to come in many pieces, or due at once: waited for whole, and looked at
            // after it was due.
            WatchFor(chars);
            LookAt(pacing_.LookAgain(firstLook, chars));
        }
        return;
    }
    WatchFor(chars);
    LookAt(pacing_.LookAgain(now, chars));
}

void QtSerialPortAdapter::WatchFor(int chars) {
#ifdef __linux__
    // The terminal is readable only once this many characters are there (VMIN, VTIME 0).
    const int minimum = std::clamp(chars, 1, 255);
    if (minimum != minimum_) {
        // The kernel's own settings record, kept from the take-over: one call, no read-back.
        tio_.c_cc[VMIN] = static_cast<cc_t>(minimum);
        if (::ioctl(static_cast<int>(port_.handle()), TCSETS, &tio_) == 0)
            minimum_ = minimum;
        else
            tio_.c_cc[VMIN] = static_cast<cc_t>(minimum_);  // then every piece wakes us, as before
    }
#else
    (void)chars;
#endif
    if (readWatch_) readWatch_->setEnabled(true);
}

void QtSerialPortAdapter::LookAt(std::chrono::steady_clock::time_point when) {
    using namespace std::chrono;
    // Rounded down: a look a little early costs a wake-up, one late holds the next request back.
    const auto wait = floor<milliseconds>(when - steady_clock::now());
    lookTimer_.start(static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0)));
}

void QtSerialPortAdapter::OnLookTimer() {
    if (!readWatch_) return;
    const int got = Drain();
    if (got < 0) return;
    if (got > 0) {
        HandOn(got, firstLook_);
        return;
    }
    firstLook_ = false;
    // Nothing came since: the reply is late or has stopped (a slow or silent controller, a pulled
    // cable). The terminal tells the next character at once and the port stops looking until then, so
    // a silent line costs no wake-ups until the timer trigger expires.
    WatchFor(1);
}

void QtSerialPortAdapter::OnReadable() {
    // QSerialPort starts its own read watch again when its read functions are called; none are.
    if (qtReadWatch_ && qtReadWatch_->isEnabled()) qtReadWatch_->setEnabled(false);
    const int got = Drain();
    if (got > 0) HandOn(got, false);
}

void QtSerialPortAdapter::HandOn(int got, bool atFirstLook) {
    lookTimer_.stop();
    firstLook_ = false;
    // The first characters of a reply tell the pacing when it began.
    if (unseen_) {
        unseen_ = false;
        pacing_.ReplySeen(sentAt_, sentChars_, std::chrono::steady_clock::now(), got, replyChars_,
                          atFirstLook);
    }
    Deliver(TriggerKind::Data, 0, InBufferCount());
}

int QtSerialPortAdapter::Drain() {
    const int fd = static_cast<int>(port_.handle());
    int total = 0;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.Append(QByteArray(chunk, static_cast<qsizetype>(n)));
            total += static_cast<int>(n);
            if (static_cast<std::size_t>(n) < sizeof chunk) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of file or an error: a terminal hung up or gone (a pulled adapter, the far end of a
        // pseudo-terminal closed). An emptied one that is still there is read on.
        const QString reason =
            n == 0 ? QStringLiteral("end of file") : QString::fromLocal8Bit(std::strerror(errno));
        if (!HungUp() && StillThere()) break;
        Fail(reason);
        return -1;
    }
    return total;
}

bool QtSerialPortAdapter::PutString(const std::string& bytes) {
    if (!port_.isOpen()) return false;
    sentAt_ = std::chrono::steady_clock::now();
    sentChars_ = static_cast<int>(bytes.size());
    justSent_ = true;
    firstLook_ = false;
    unseen_ = false;
    const char* data = bytes.data();
    qint64 size = static_cast<qint64>(bytes.size());
#ifdef __linux__
    // QSerialPort only queues the bytes and sends them on a later pass of the event loop, after any
    // repaint the reply just caused (its flush() would send them too, but toggles the write notifier,
    // which wakes the event loop twice more). The request goes to the device now; whatever the
    // device does not take at once, and any error, is left to QSerialPort as before, in order.
    if (port_.bytesToWrite() == 0 && size > 0) {
        const ssize_t sent = ::write(static_cast<int>(port_.handle()), data, static_cast<size_t>(size));
        if (sent > 0) {
            data += sent;
            size -= sent;
        }
        if (size == 0) return true;
    }
#endif
    const qint64 n = port_.write(data, size);
    return n == size;
}

int QtSerialPortAdapter::GetChar() {
    return buffer_.Take();
}

void QtSerialPortAdapter::FlushInBuffer() {
    buffer_.Clear();
    if (port_.isOpen()) port_.clear(QSerialPort::Input);
}

void QtSerialPortAdapter::OnReadyRead() {
    if (readWatch_) return;  // read here, not by QSerialPort
    const QByteArray data = port_.readAll();
    if (data.isEmpty()) return;
    buffer_.Append(data);
    if (events_) events_->OnTrigger(TriggerKind::Data, 0, InBufferCount());
}

void QtSerialPortAdapter::OnError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !port_.isOpen() || configuring_) return;
    // A setting the device cannot take is no lost port.
    if (error == QSerialPort::TimeoutError || error == QSerialPort::UnsupportedOperationError) return;
    // The terminal said it had input, but it was discarded (before a request) before the port read
    // it: the read finds nothing, which QSerialPort reports as a read error. A terminal that is still
    // there is no lost port; it is read on (the port stops watching it on a resource error).
    if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError) && StillThere()) {
        port_.clearError();
        // Re-arms QSerialPort's read watch: only when it, not the adapter, reads the terminal.
        if (!readWatch_) port_.setReadBufferSize(port_.readBufferSize());
        return;
    }
    Fail(port_.errorString());
}

void QtSerialPortAdapter::Report(PortProblem problem) {
    problem_ = std::move(problem);
    // The link tells this text with the port-missing message: the reason, not QSerialPort's vague error.
    lastError_ = problem_.Text();
    if (onProblem) onProblem(problem_);
}

bool QtSerialPortAdapter::HungUp() const {
    // The kernel hangs a terminal up when its device is disconnected or its far end closes; the
    // line's own modem signals do not (the port ignores carrier).
    pollfd p{static_cast<int>(port_.handle()), POLLIN, 0};
    return p.fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

bool QtSerialPortAdapter::StillThere() const {
    // Nothing is waiting, and the terminal is neither hung up nor in error, and its device is there.
    pollfd p{static_cast<int>(port_.handle()), POLLIN, 0};
    if (p.fd < 0 || ::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
    if ((p.revents & POLLIN) != 0) return false;  // input there and still no read: a real read error
    return QFileInfo::exists(DevicePath(line_.portNumber));
}

void QtSerialPortAdapter::Fail(const QString& reason) {
    lastError_ = reason;
    replyTimer_.stop();
    const bool hungUp = HungUp();
    StopReading();
    port_.close();
    // Closed first: a device still there is then told apart from one that went away.
    Report(ExplainLoss(DevicePath(line_.portNumber), reason, hungUp));
    buffer_.Clear();
    if (events_) events_->OnPortFailure(lastError_);
}

}  // namespace krv
