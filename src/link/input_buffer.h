// The bytes a port has received and the link has not yet taken, handed out one at a time as the link
// asks for them; shared by the serial adapter and the network ports.
#pragma once

#include <QByteArray>

namespace krv {

class InputBuffer {
public:
    void Append(const QByteArray& data) { bytes_.append(data); }
    int Count() const { return static_cast<int>(bytes_.size() - readPos_); }
    // The next byte, or -1 when nothing is left.
    int Take() {
        if (readPos_ >= bytes_.size()) return -1;
        const int c = static_cast<unsigned char>(bytes_.at(readPos_++));
        if (readPos_ == bytes_.size()) Clear();
        return c;
    }
    void Clear() {
        bytes_.clear();
        readPos_ = 0;
    }

private:
    QByteArray bytes_;
    qsizetype readPos_ = 0;
};

}  // namespace krv
