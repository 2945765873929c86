// Writing a whole file through a QSaveFile, so that a disk that fills is told in its own words.
#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace krv {

// Writes all of data. A disk that fills takes part of a write and says nothing: its error comes with
// the next write, so the rest is written again to have it told. The file is opened Unbuffered.
bool WriteWhole(QFileDevice& file, const QByteArray& data);

// Why a write or commit failed, in the device's words ("No space left on device"); a short write the
// device gave no reason for is said as such.
QString WriteFailure(const QFileDevice& file);

}  // namespace krv
