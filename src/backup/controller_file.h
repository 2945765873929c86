// A controller file: everything a controller holds that an operator may set, as JSON with a format
// version, so that a unit can be saved, put back, cloned to another unit and compared. It holds the
// firmware version, channel layout, station address, date, every parameter of every channel with its
// read and write registers and its decoded value, the 152 pattern words and the program start
// settings; the calibration values only on request and only for reference (never restored).
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "backup/parameter_catalogue.h"

namespace krv::backup {

constexpr int kFormatVersion = 1;
constexpr int kPatternWords = 152;
// A real file is some tens of kilobytes; anything much bigger is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

struct FileValue {
    const ParameterSpec* spec = nullptr;
    int channel = 0;  // 0: controller-wide
    int alarm = 0;    // 1 or 2 for alarm values, else 0
    uint16_t word = 0;
    uint16_t ReadRegister(int channels) const;
    uint16_t WriteRegister(int channels) const;
};

struct CalibrationValue {
    uint16_t reg = 0;
    uint16_t word = 0;
};

struct ControllerImage {
    uint16_t firmwareWord = 0;
    int channels = 8;
    int address = 1;
    QString date;  // ISO 8601, UTC
    // Catalogue order, then channel, then alarm.
    std::vector<FileValue> values;
    // In the order of their write registers 0x4668..0x46FF.
    std::array<uint16_t, kPatternWords> patterns{};
    // Only with the calibration option; for reference.
    std::vector<CalibrationValue> calibration;

    const FileValue* Find(const ParameterSpec* spec, int channel, int alarm) const;
    void Sort();
};

QByteArray ToJson(const ControllerImage& image);

struct ParsedFile {
    std::optional<ControllerImage> image;
    QString error;  // what is wrong, in the operator's words, when image is empty
};
// Refuses anything that is not a whole, consistent file of this format version: a register that is not
// where the named parameter of that channel is read or written, a value that does not match its word,
// a duplicate, a channel or alarm the layout lacks, a pattern set that is not 152 words.
ParsedFile ParseControllerFile(const QByteArray& bytes);
ParsedFile ReadControllerFile(const QString& path);
// Written through a temporary file: a failed save never leaves a half file in place.
bool SaveControllerFile(const QString& path, const ControllerImage& image, QString* error);

// "1.90" for 0x0190.
QString FirmwareText(uint16_t word);

}  // namespace krv::backup
