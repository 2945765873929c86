#include "link/whole_write.h"

#include <QCoreApplication>
#include <QFileDevice>

namespace krv {

bool WriteWhole(QFileDevice& file, const QByteArray& data) {
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 more = file.write(data.constData() + done, data.size() - done);
        if (more <= 0) return false;
        done += more;
    }
    return true;
}

QString WriteFailure(const QFileDevice& file) {
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return QCoreApplication::translate("Files", "资料未能完整写入");
}

}  // namespace krv
