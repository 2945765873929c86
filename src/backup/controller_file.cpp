/*
 * Turns a controller's settings into JSON and back, and keeps the file's redundant fields honest.
 * ToJson writes each raw word together with registers and a value derived from it.
 * ParseControllerFile derives these again from the catalogue and refuses the first entry that
 * disagrees, so an image comes out complete or not at all. ReadControllerFile limits how much is
 * read before parsing, and SaveControllerFile puts the text in place in one step. Values refer to
 * catalogue entries by pointer, which is also how they are compared and ordered.
 */
#include "backup/controller_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "backup/backup_texts.h"
#include "link/bounded_file.h"
#include "link/whole_write.h"

namespace krv::backup {

namespace {

// Written by ToJson and required word for word by ParseControllerFile; changing it makes every
// file saved so far unreadable.
constexpr const char* kFormatName = "krvset controller file";

// Pads to four digits, so 0x3F becomes "0x003F". Only the digits are upper-cased; the prefix stays
// "0x", which ParseHex insists on.
QString Hex(uint16_t reg) {
    return QStringLiteral("0x") + QString::number(reg, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Takes "0x" and one to four hex digits in either case, so "0x10f0" gives 4336. Anything else, a
// missing key included, gives nullopt, which never equals a register when the parser compares
// them.
std::optional<uint16_t> ParseHex(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    const QString s = v.toString();
    if (!s.startsWith(QLatin1String("0x")) || s.size() < 3 || s.size() > 6) return std::nullopt;
    bool ok = false;
    const uint value = s.mid(2).toUInt(&ok, 16);
    if (!ok || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

// A JSON number that is a whole number within lo..hi.
std::optional<int> WholeNumber(const QJsonValue& v, int lo, int hi) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 2.5 fails on the first test, 300 in a 0..247 field on the last.
    if (d != std::floor(d) || d < lo || d > hi) return std::nullopt;
    return static_cast<int>(d);
}

// The position in the catalogue, by pointer subtraction: input_type gives 2. The pointer must
// point into the Parameters() table; one to a copy of an entry, or null, has no meaningful
// distance.
int OrderOf(const ParameterSpec* spec) {
    return static_cast<int>(spec - Parameters().data());
}

ParsedFile Refused(const QString& error) {
    return {std::nullopt, error};
}

}  // namespace

// The high byte is printed in decimal and the low byte as two hex digits, so 0x0C05 reads "12.05".
QString FirmwareText(uint16_t word) {
    const QString minor = QStringLiteral("%1").arg(word % 256, 2, 16, QLatin1Char('0')).toUpper();
    return QString::number(word / 256) + QLatin1Char('.') + minor;
}

// A slot the layout lacks falls back to the base register, which belongs to another slot. The
// parser therefore checks SlotOffset before it asks for a register; other callers need a value
// that fits the layout too.
uint16_t FileValue::ReadRegister(int channels) const {
    return static_cast<uint16_t>(spec->readBase + SlotOffset(*spec, channels, channel, alarm).value_or(0));
}

uint16_t FileValue::WriteRegister(int channels) const {
    return static_cast<uint16_t>(spec->writeBase + SlotOffset(*spec, channels, channel, alarm).value_or(0));
}

// Entries match by the address of their spec, not by name. The result points into the vector, so
// adding to values or sorting them makes it stale; nullptr means the image has no such value.
const FileValue* ControllerImage::Find(const ParameterSpec* spec, int channel, int alarm) const {
    for (const FileValue& v : values)
        if (v.spec == spec && v.channel == channel && v.alarm == alarm) return &v;
    return nullptr;
}

void ControllerImage::Sort() {
    // Compares catalogue position first, then channel, then alarm: both alarms of channel 1 come
    // before those of channel 2.
    std::stable_sort(values.begin(), values.end(), [](const FileValue& a, const FileValue& b) {
        return std::make_tuple(OrderOf(a.spec), a.channel, a.alarm) <
               std::make_tuple(OrderOf(b.spec), b.channel, b.alarm);
    });
}

// Writes the values in the order they stand in, so an image built by hand should be sorted first.
// Every value needs a spec and a slot that exists in image.channels, as the registers are worked
// out from them.
QByteArray ToJson(const ControllerImage& image) {
    QJsonObject root;
    root[QStringLiteral("format")] = QLatin1String(kFormatName);
    root[QStringLiteral("format_version")] = kFormatVersion;
    // For people only: the parser takes the version from firmware_word and does not look at this
    // text.
    root[QStringLiteral("firmware")] = FirmwareText(image.firmwareWord);
    root[QStringLiteral("firmware_word")] = image.firmwareWord;
    root[QStringLiteral("channels")] = image.channels;
    root[QStringLiteral("address")] = image.address;
    root[QStringLiteral("date")] = image.date;
    QJsonArray params;
    for (const FileValue& v : image.values) {
        QJsonObject o;
        o[QStringLiteral("name")] = QLatin1String(v.spec->name);
        // Channel and alarm are left out when 0; the parser reads a missing key as 0, so the two
        // sides must keep the same default.
        if (v.channel) o[QStringLiteral("channel")] = v.channel;
        if (v.alarm) o[QStringLiteral("alarm")] = v.alarm;
        o[QStringLiteral("read")] = Hex(v.ReadRegister(image.channels));
        o[QStringLiteral("write")] = Hex(v.WriteRegister(image.channels));
        o[QStringLiteral("word")] = v.word;
        o[QStringLiteral("value")] = ValueOfWord(*v.spec, v.word);
        params.append(o);
    }
    root[QStringLiteral("parameters")] = params;
    QJsonObject patterns;
    patterns[QStringLiteral("write")] = QStringLiteral("0x4668");
    QJsonArray words;
    for (uint16_t w : image.patterns)
        words.append(w);
    patterns[QStringLiteral("words")] = words;
    root[QStringLiteral("patterns")] = patterns;
    // With no calibration values the key is absent, which the parser accepts, instead of an empty
    // list.
    if (!image.calibration.empty()) {
        QJsonArray calib;
        for (const CalibrationValue& c : image.calibration) {
            QJsonObject o;
            o[QStringLiteral("read")] = Hex(c.reg);
            o[QStringLiteral("word")] = c.word;
            calib.append(o);
        }
        root[QStringLiteral("calibration")] = calib;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The checks build on each other: size before parsing, format name before version, and the channel
// count before the parameters, because it decides which slots and registers exist. The first
// failure ends the parse with its message.
ParsedFile ParseControllerFile(const QByteArray& bytes) {
    if (bytes.size() > kMaxFileBytes) return Refused(Text("FileTooBig").arg(bytes.size()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Refused(Text("NotJson").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject()) return Refused(Text("NotControllerFile"));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName))
        return Refused(Text("NotControllerFile"));
    const auto version = WholeNumber(root.value(QStringLiteral("format_version")), 1, 1000000);
    if (!version) return Refused(Text("BadFormatVersion"));
    if (*version > kFormatVersion) return Refused(Text("NewerFormat").arg(*version).arg(kFormatVersion));

    ControllerImage image;
    // The range only makes the number fit; ValidLayout then narrows it to 3, 4, 6 or 8, so 5 is
    // refused as well.
    const auto channels = WholeNumber(root.value(QStringLiteral("channels")), 0, 8);
    if (!channels || !ValidLayout(*channels))
        return Refused(Text("BadHeader").arg(QStringLiteral("channels")));
    image.channels = *channels;
    const auto address = WholeNumber(root.value(QStringLiteral("address")), 1, 247);
    if (!address) return Refused(Text("BadHeader").arg(QStringLiteral("address")));
    image.address = *address;
    const auto firmware = WholeNumber(root.value(QStringLiteral("firmware_word")), 0, 65535);
    if (!firmware) return Refused(Text("BadHeader").arg(QStringLiteral("firmware_word")));
    image.firmwareWord = static_cast<uint16_t>(*firmware);
    // Taken as it stands: a missing date, or one that is not a string, becomes an empty string and
    // does not refuse the file.
    image.date = root.value(QStringLiteral("date")).toString();

    const QJsonValue paramsValue = root.value(QStringLiteral("parameters"));
    if (!paramsValue.isArray()) return Refused(Text("BadHeader").arg(QStringLiteral("parameters")));
    std::set<std::tuple<const ParameterSpec*, int, int>> seen;
    const QJsonArray params = paramsValue.toArray();
    for (qsizetype i = 0; i < params.size(); ++i) {
        // Entries are counted from 1 in the message, so the first bad entry in the list is
        // reported as 1 and not 0.
        const auto entryError = [i](const QString& detail) {
            return Refused(Text("BadEntry").arg(i + 1).arg(detail));
        };
        if (!params[i].isObject()) return entryError(Text("NotAnObject"));
        const QJsonObject o = params[i].toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const ParameterSpec* spec = FindParameter(name);
        if (!spec) return entryError(Text("UnknownParameter").arg(name));
        FileValue v;
        v.spec = spec;
        // Absent means 0, but a key that is present with a wrong type or range gives nullopt and
        // is refused below; it must not quietly turn into 0.
        const auto channel = o.contains(QStringLiteral("channel"))
                                 ? WholeNumber(o.value(QStringLiteral("channel")), 0, 8)
                                 : std::optional<int>(0);
        const auto alarm = o.contains(QStringLiteral("alarm"))
                               ? WholeNumber(o.value(QStringLiteral("alarm")), 0, 2)
                               : std::optional<int>(0);
        // Asks whether a slot exists, not what its offset is: offset 0, the first channel, is a
        // valid answer. A channel on a controller-wide parameter, or none on a channel parameter,
        // ends here.
        if (!channel || !alarm || !SlotOffset(*spec, image.channels, *channel, *alarm))
            return entryError(Text("NoSuchSlot").arg(name).arg(image.channels));
        v.channel = *channel;
        v.alarm = *alarm;
        // Guards against an entry whose name or channel was edited without its registers. For
        // set_value of channel 3 the offset is 2, so the file must hold the two catalogue bases,
        // each plus 2. A missing register counts as wrong.
        if (ParseHex(o.value(QStringLiteral("read"))) != v.ReadRegister(image.channels) ||
            ParseHex(o.value(QStringLiteral("write"))) != v.WriteRegister(image.channels))
            return entryError(
                Text("WrongRegisters")
                    .arg(name, Hex(v.ReadRegister(image.channels)), Hex(v.WriteRegister(image.channels))));
        const auto word = WholeNumber(o.value(QStringLiteral("word")), 0, 65535);
        if (!word) return entryError(Text("BadWord").arg(name));
        v.word = static_cast<uint16_t>(*word);
        // The value is there for people to read; a file edited by hand must say the same in both.
        if (o.contains(QStringLiteral("value"))) {
            const QJsonValue value = o.value(QStringLiteral("value"));
            // Converts back instead of comparing doubles: with one decimal, 25.5 becomes 255 and
            // must equal the word. A value that is not a number gives nullopt and so a mismatch;
            // an entry without the key rests on its word alone.
            const auto fromValue = value.isDouble() ? WordOfValue(*spec, value.toDouble()) : std::nullopt;
            if (fromValue != v.word)
                return entryError(Text("ValueMismatch").arg(name, ValueText(*spec, v.word)));
        }
        // insert reports false when this parameter, channel and alarm were already seen, so a
        // second entry is refused even if its word is the same.
        if (!seen.insert({spec, v.channel, v.alarm}).second) return entryError(Text("Duplicate").arg(name));
        image.values.push_back(v);
    }
    // Entries may stand in any order in the file; the image promises catalogue order.
    image.Sort();

    const QJsonValue patterns = root.value(QStringLiteral("patterns"));
    // toObject and toArray give empty results for a wrong type, so the size check below catches a
    // missing or malformed list too.
    const QJsonArray words = patterns.toObject().value(QStringLiteral("words")).toArray();
    if (!patterns.isObject() || words.size() != kPatternWords) return Refused(Text("BadPatterns"));
    for (int i = 0; i < kPatternWords; ++i) {
        const auto w = WholeNumber(words[i], 0, 65535);
        if (!w) return Refused(Text("BadPatterns"));
        // Position alone ties a word to its register: index 0 is 0x4668 and index 151 is 0x46FF.
        image.patterns[static_cast<std::size_t>(i)] = static_cast<uint16_t>(*w);
    }

    if (root.contains(QStringLiteral("calibration"))) {
        const QJsonValue calib = root.value(QStringLiteral("calibration"));
        if (!calib.isArray()) return Refused(Text("BadCalibration"));
        // Only the form of each entry is checked here; order and repeats are kept as found.
        for (const QJsonValue& c : calib.toArray()) {
            const auto reg = ParseHex(c.toObject().value(QStringLiteral("read")));
            const auto w = WholeNumber(c.toObject().value(QStringLiteral("word")), 0, 65535);
            if (!reg || !w) return Refused(Text("BadCalibration"));
            image.calibration.push_back({*reg, static_cast<uint16_t>(*w)});
        }
    }
    return {std::move(image), {}};
}

ParsedFile ReadControllerFile(const QString& path) {
    // A FIFO or device picked by mistake is not opened (it could wait for ever or never end), and a
    // bigger file is refused without being read whole: one byte past the limit tells it.
    const BoundedRead file = ReadFileStart(path, kMaxFileBytes);
    switch (file.status) {
        case BoundedRead::Status::Ok:
            break;
        case BoundedRead::Status::Missing:
            return Refused(Text("CannotRead").arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
        case BoundedRead::Status::NotRegular:
        case BoundedRead::Status::Unreadable:
            return Refused(Text("CannotRead").arg(path, file.reason));
    }
    // The bytes read stop at the limit, so the size in the message has to come from the file
    // system.
    if (file.more) return Refused(Text("FileTooBig").arg(QFileInfo(path).size()));
    return ParseControllerFile(file.bytes);
}

// The new file replaces the old one only at commit, which is reached only after the open and the
// whole write succeeded. On failure the file at path stays as it was; error may be null.
bool SaveControllerFile(const QString& path, const ControllerImage& image, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !WriteWhole(file, ToJson(image)) ||
        !file.commit()) {
        if (error) *error = Text("CannotSave").arg(path, WriteFailure(file));
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace krv::backup
