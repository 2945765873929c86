#include "link/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace krv {

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString KindReason(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder");
    if (S_ISLNK(mode)) return QStringLiteral("it is a symbolic link");
    if (S_ISFIFO(mode)) return QStringLiteral("it is a FIFO, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a regular file");
    return QStringLiteral("it is not a regular file");
}

}  // namespace

BoundedRead ReadFileStart(const QString& path, qsizetype maxBytes) {
    BoundedRead r;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int error = errno;
        r.status = error == ENOENT ? BoundedRead::Status::Missing : BoundedRead::Status::Unreadable;
        if (error != ENOENT) r.reason = SystemReason(error);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = BoundedRead::Status::NotRegular;
        r.reason = KindReason(st.st_mode);
        return r;
    }
    // Non-blocking in case a FIFO took the file's place since the look above.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.status = BoundedRead::Status::Unreadable;
        r.reason = SystemReason(errno);
        return r;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.status = BoundedRead::Status::NotRegular;
        r.reason = KindReason(st.st_mode);
        ::close(fd);
        return r;
    }
    // One byte beyond the limit tells a file of exactly the limit from a longer one.
    QByteArray buffer(maxBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, static_cast<size_t>(buffer.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.status = BoundedRead::Status::Unreadable;
            r.reason = SystemReason(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    r.status = BoundedRead::Status::Ok;
    r.more = got > maxBytes;
    buffer.truncate(r.more ? maxBytes : got);
    r.bytes = buffer;
    return r;
}

QString WhyNotReplaceable(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return S_ISREG(st.st_mode) ? QString() : KindReason(st.st_mode);
}

}  // namespace krv
