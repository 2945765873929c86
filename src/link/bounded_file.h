// Reading the small files the program keeps beside it or the operator picks, so that whatever stands
// at the path (a FIFO, a device, a folder, a file of gigabytes) neither holds up the window nor
// exhausts memory, and replacing such a file never writes through a symbolic link.
#pragma once

#include <QByteArray>
#include <QString>

namespace krv {

struct BoundedRead {
    enum class Status {
        Ok,
        Missing,     // nothing at the path (a dangling link included)
        NotRegular,  // a folder, FIFO, device or socket: not opened
        Unreadable,  // a regular file that could not be opened or read
    };
    Status status = Status::Missing;
    QByteArray bytes;   // the start of the file, at most the limit
    bool more = false;  // the file holds more than the limit
    QString reason;     // why it was not read, for a message
};

// Reads at most maxBytes from the start of the file at path, following links, but only when it is a
// regular file: anything else is refused before it is opened, and the open never waits on the file.
BoundedRead ReadFileStart(const QString& path, qsizetype maxBytes);

// Why the entry at path must not be replaced by a new file of the program's (it is a symbolic link, or
// something other than a regular file); empty when it is a regular file or there is none.
QString WhyNotReplaceable(const QString& path);

}  // namespace krv
