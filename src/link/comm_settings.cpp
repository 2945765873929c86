#include "link/comm_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <utility>

#include "link/bounded_file.h"

namespace krv {

namespace {

constexpr int kSevenDataBitsFlag = 128;
// The file holds one short line; more than this before the first line end is no settings word.
constexpr qsizetype kSettingsLineLimit = 4096;

int ClampIndex(int index, int count) {
    return std::clamp(index, 0, count - 1);
}

QString CreateError(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), reason);
}

}  // namespace

CommSettings FixFrameLength(CommSettings s) {
    if (s.dataBitsIndex == 1 && s.parityIndex != 0)
        s.stopBitsIndex = 0;
    else if (s.dataBitsIndex == 0 && s.parityIndex == 0)
        s.stopBitsIndex = 1;
    return s;
}

int PackCommSettingsWord(const CommSettings& s) {
    return s.address * 256 + (s.dataBitsIndex != 1 ? kSevenDataBitsFlag : 0) + s.baudIndex * 16 +
           s.parityIndex * 4 + s.protocolIndex * 2 + (s.stopBitsIndex != 1 ? 1 : 0);
}

CommSettings UnpackCommSettingsWord(int word) {
    CommSettings s;
    s.address = std::clamp(word / 256, 1, kMaxSlaveAddress);
    int r = word - 256 * (word / 256);
    s.dataBitsIndex = (r / 128 == 1) ? 0 : 1;
    r -= 128 * (r / 128);
    s.baudIndex = ClampIndex(r / 16, kBaudChoices);
    r -= 16 * (r / 16);
    s.parityIndex = ClampIndex(r / 4, kParityChoices);
    r -= 4 * (r / 4);
    s.protocolIndex = ClampIndex(r / 2, 2);
    r -= 2 * (r / 2);
    s.stopBitsIndex = (r == 1) ? 0 : 1;
    return s;
}

CommSettingsFile::CommSettingsFile(QString path) : path_(std::move(path)) {}

CommSettingsFileRead CommSettingsFile::Read() const {
    CommSettingsFileRead result;
    const BoundedRead file = ReadFileStart(path_, kSettingsLineLimit);
    if (file.status == BoundedRead::Status::Missing) return result;
    if (file.status != BoundedRead::Status::Ok) {
        result.problem = CommSettingsFileRead::Problem::Unreadable;
        result.reason = file.reason;
        result.diagnostic =
            QStringLiteral("%1 cannot be read (%2); default settings used").arg(path_, file.reason);
        return result;
    }
    const qsizetype end = file.bytes.indexOf('\n');
    if (end < 0 && file.more) {
        result.problem = CommSettingsFileRead::Problem::LineTooLong;
        result.diagnostic =
            QStringLiteral("%1 holds a first line too long for a settings word; default settings used")
                .arg(path_);
        return result;
    }
    const QString line = QString::fromLatin1(end < 0 ? file.bytes : file.bytes.left(end + 1)).trimmed();
    bool ok = false;
    const int word = line.toInt(&ok, 10);
    if (!ok) {
        result.problem = CommSettingsFileRead::Problem::NoWord;
        result.diagnostic =
            QStringLiteral("%1 holds no settings word on its first line; default settings used").arg(path_);
        return result;
    }
    result.found = true;
    result.word = word;
    return result;
}

int CommSettingsFile::CurrentWord() const {
    const CommSettingsFileRead r = Read();
    return r.found ? r.word : -1;
}

bool CommSettingsFile::Write(int word, QString* error) const {
    // A link planted in the file's place would have its target replaced, and a FIFO or device there is
    // no file of ours: both are left alone.
    QString refusal = WhyNotReplaceable(path_);
    if (!refusal.isEmpty()) {
        refusal[0] = refusal[0].toUpper();
        if (error) *error = CreateError(path_, refusal + QStringLiteral("; nothing was written."));
        return false;
    }
    // Unbuffered, so that a write the disk refuses (full, or over the size limit) shows in the count
    // written: a buffered save file can lose its buffer on the way to the disk and still commit, which
    // would put an empty file in the old one's place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error) *error = CreateError(path_, file.errorString());
        return false;
    }
    const QByteArray line = QByteArray::number(word) + "\r\n";
    if (file.write(line) != line.size()) {
        // A short write leaves no reason of its own (typically the disk is full).
        const QString reason = file.error() == QFileDevice::NoError
                                   ? QStringLiteral("Not all of it could be written; the old file is kept.")
                                   : file.errorString();
        file.cancelWriting();
        if (error) *error = CreateError(path_, reason);
        return false;
    }
    if (!file.commit()) {
        if (error) *error = CreateError(path_, file.errorString());
        return false;
    }
    return true;
}

bool CommSettingsFile::Remove(QString* error) const {
    QFile file(path_);
    if (!file.exists() || file.remove()) return true;
    if (error) *error = QStringLiteral("Cannot delete file \"%1\". %2").arg(path_, file.errorString());
    return false;
}

}  // namespace krv
