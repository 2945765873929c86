// The controller file: what a backup writes is read back the same, and anything that is not a whole,
// consistent file of this format is refused with a message that names what is wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>

#include "backup/controller_file.h"
#include "support/file_size_limit.h"

namespace krv::backup {
namespace {

// A four-channel controller (second alarms in slots 5..8) with a value in every place it has.
ControllerImage SampleImage() {
    ControllerImage img;
    img.firmwareWord = 0x0190;
    img.channels = 4;
    img.address = 17;
    img.date = QStringLiteral("2026-12-30T09:00:00Z");
    uint16_t w = 1;
    for (const ParameterSpec& p : Parameters()) {
        if (p.scope == Scope::Controller) {
            img.values.push_back({&p, 0, 0, w++});
            continue;
        }
        for (int c = 1; c <= img.channels; ++c) {
            if (p.scope == Scope::Channel) {
                // Negative words too: a signed value must come back as the same word.
                img.values.push_back(
                    {&p, c, 0, static_cast<uint16_t>(p.form == Form::Signed ? 0xFFF0 + c : w++)});
            } else {
                img.values.push_back({&p, c, 1, w++});
                img.values.push_back({&p, c, 2, w++});
            }
        }
    }
    for (int i = 0; i < kPatternWords; ++i)
        img.patterns[static_cast<std::size_t>(i)] = static_cast<uint16_t>(i * 421);
    img.calibration = {{0x4811, 3}, {0x4812, 0xFFF4}};
    img.Sort();
    return img;
}

QJsonObject SampleJson() {
    return QJsonDocument::fromJson(ToJson(SampleImage())).object();
}

QJsonObject Entry(const QJsonObject& root, const QString& name, int channel, int alarm = 0) {
    for (const QJsonValue& v : root[QStringLiteral("parameters")].toArray()) {
        const QJsonObject o = v.toObject();
        if (o[QStringLiteral("name")].toString() == name && o[QStringLiteral("channel")].toInt() == channel &&
            o[QStringLiteral("alarm")].toInt() == alarm)
            return o;
    }
    return {};
}

// Replaces the entry of name/channel/alarm by what edit makes of it.
void EditEntry(QJsonObject& root, const QString& name, int channel, int alarm,
               const std::function<void(QJsonObject&)>& edit) {
    QJsonArray params = root[QStringLiteral("parameters")].toArray();
    for (qsizetype i = 0; i < params.size(); ++i) {
        QJsonObject o = params[i].toObject();
        if (o.value(QStringLiteral("name")).toString() == name &&
            o.value(QStringLiteral("channel")).toInt() == channel &&
            o.value(QStringLiteral("alarm")).toInt() == alarm) {
            edit(o);
            params[i] = o;
        }
    }
    root[QStringLiteral("parameters")] = params;
}

TEST(ControllerFile, RoundTripKeepsEveryWordRegisterAndHeader) {
    const ControllerImage img = SampleImage();
    const QByteArray json = ToJson(img);
    const ParsedFile parsed = ParseControllerFile(json);
    ASSERT_TRUE(parsed.image) << parsed.error.toStdString();
    const ControllerImage& back = *parsed.image;
    EXPECT_EQ(back.firmwareWord, 0x0190);
    EXPECT_EQ(back.channels, 4);
    EXPECT_EQ(back.address, 17);
    EXPECT_EQ(back.date, img.date);
    ASSERT_EQ(back.values.size(), img.values.size());
    for (std::size_t i = 0; i < img.values.size(); ++i) {
        EXPECT_EQ(back.values[i].spec, img.values[i].spec);
        EXPECT_EQ(back.values[i].channel, img.values[i].channel);
        EXPECT_EQ(back.values[i].alarm, img.values[i].alarm);
        EXPECT_EQ(back.values[i].word, img.values[i].word) << img.values[i].spec->name;
    }
    EXPECT_EQ(back.patterns, img.patterns);
    ASSERT_EQ(back.calibration.size(), 2u);
    EXPECT_EQ(back.calibration[1].reg, 0x4812);
    EXPECT_EQ(back.calibration[1].word, 0xFFF4);
    // And the second time round the text is the same.
    EXPECT_EQ(ToJson(back), json);
}

TEST(ControllerFile, HoldsTheRegistersAndDecodedValuesOfTheLayout) {
    QJsonObject root = SampleJson();
    // Four channels: alarm 2 of channel 3 sits in slot 7 (read 0x47C6, written 0x10C6).
    const QJsonObject alarm = Entry(root, QStringLiteral("alarm_mode"), 3, 2);
    EXPECT_EQ(alarm[QStringLiteral("read")].toString(), QStringLiteral("0x47C6"));
    EXPECT_EQ(alarm[QStringLiteral("write")].toString(), QStringLiteral("0x10C6"));
    // The alarm delay breaks the 0x3700 rule: read 0x4890 + c - 1, written 0x1990 + c - 1.
    const QJsonObject delay = Entry(root, QStringLiteral("alarm_delay"), 2, 1);
    EXPECT_EQ(delay[QStringLiteral("read")].toString(), QStringLiteral("0x4891"));
    EXPECT_EQ(delay[QStringLiteral("write")].toString(), QStringLiteral("0x1991"));
    // A signed word with its decimals: 0xFFF2 with one decimal is -1.4; the P coefficient has two.
    EXPECT_DOUBLE_EQ(Entry(root, QStringLiteral("range_high"), 2)[QStringLiteral("value")].toDouble(), -1.4);
    EXPECT_DOUBLE_EQ(Entry(root, QStringLiteral("p_coefficient"), 1)[QStringLiteral("value")].toDouble(),
                     -0.15);
    EXPECT_EQ(root[QStringLiteral("firmware")].toString(), QStringLiteral("1.90"));
    // No passwords and no communication settings in it.
    const QByteArray json = ToJson(SampleImage());
    EXPECT_FALSE(json.contains("0x4820"));
    EXPECT_FALSE(json.contains("0x4645"));
}

struct BadCase {
    const char* what;
    std::function<void(QJsonObject&)> edit;
    const char* mentions;  // a part of the message that says what is wrong
};

TEST(ControllerFile, RefusesFilesThatAreNotWholeAndConsistent) {
    const std::vector<BadCase> cases = {
        {"another format", [](QJsonObject& r) { r[QStringLiteral("format")] = QStringLiteral("other"); },
         "krvset"},
        {"newer version", [](QJsonObject& r) { r[QStringLiteral("format_version")] = 2; }, "2"},
        {"no version", [](QJsonObject& r) { r.remove(QStringLiteral("format_version")); }, ""},
        {"no such layout", [](QJsonObject& r) { r[QStringLiteral("channels")] = 5; }, "channels"},
        {"address 0", [](QJsonObject& r) { r[QStringLiteral("address")] = 0; }, "address"},
        {"unknown parameter",
         [](QJsonObject& r) {
             EditEntry(r, QStringLiteral("ratio"), 1, 0,
                       [](QJsonObject& o) { o[QStringLiteral("name")] = QStringLiteral("password"); });
         },
         "password"},
        {"write register moved",
         [](QJsonObject& r) {
             EditEntry(r, QStringLiteral("range_high"), 2, 0,
                       [](QJsonObject& o) { o[QStringLiteral("write")] = QStringLiteral("0x1012"); });
         },
         "0x1011"},
        {"value and word disagree",
         [](QJsonObject& r) {
             EditEntry(r, QStringLiteral("set_value"), 1, 0,
                       [](QJsonObject& o) { o[QStringLiteral("value")] = 50.0; });
         },
         "set_value"},
        {"word beyond 16 bits",
         [](QJsonObject& r) {
             EditEntry(r, QStringLiteral("input_type"), 1, 0, [](QJsonObject& o) {
                 o[QStringLiteral("word")] = 70000;
                 o.remove(QStringLiteral("value"));
             });
         },
         "input_type"},
        {"channel the layout lacks",
         [](QJsonObject& r) {
             EditEntry(r, QStringLiteral("ratio"), 1, 0,
                       [](QJsonObject& o) { o[QStringLiteral("channel")] = 6; });
         },
         "ratio"},
        {"second alarm on a layout with group B", [](QJsonObject& r) { r[QStringLiteral("channels")] = 8; },
         "alarm_mode"},
        {"duplicate",
         [](QJsonObject& r) {
             QJsonArray params = r[QStringLiteral("parameters")].toArray();
             params.append(params[3]);
             r[QStringLiteral("parameters")] = params;
         },
         ""},
        {"151 pattern words",
         [](QJsonObject& r) {
             QJsonObject p = r[QStringLiteral("patterns")].toObject();
             QJsonArray w = p[QStringLiteral("words")].toArray();
             w.removeLast();
             p[QStringLiteral("words")] = w;
             r[QStringLiteral("patterns")] = p;
         },
         "152"},
        {"pattern word not a word",
         [](QJsonObject& r) {
             QJsonObject p = r[QStringLiteral("patterns")].toObject();
             QJsonArray w = p[QStringLiteral("words")].toArray();
             w[7] = -1;
             p[QStringLiteral("words")] = w;
             r[QStringLiteral("patterns")] = p;
         },
         "152"},
    };
    for (const BadCase& c : cases) {
        QJsonObject root = SampleJson();
        c.edit(root);
        const ParsedFile parsed = ParseControllerFile(QJsonDocument(root).toJson());
        EXPECT_FALSE(parsed.image) << c.what;
        EXPECT_FALSE(parsed.error.isEmpty()) << c.what;
        EXPECT_TRUE(parsed.error.contains(QLatin1String(c.mentions)))
            << c.what << ": " << parsed.error.toStdString();
    }
}

TEST(ControllerFile, RefusesBrokenHugeAndMissingFilesWithoutReadingThemWhole) {
    EXPECT_FALSE(ParseControllerFile("{\"format\": ").image);
    EXPECT_FALSE(ParseControllerFile("[1, 2]").image);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString huge = dir.filePath(QStringLiteral("huge.json"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kMaxFileBytes + 10, ' '));
    }
    const ParsedFile big = ReadControllerFile(huge);
    EXPECT_FALSE(big.image);
    EXPECT_TRUE(big.error.contains(QString::number(kMaxFileBytes + 10))) << big.error.toStdString();
    const ParsedFile missing = ReadControllerFile(dir.filePath(QStringLiteral("none.json")));
    EXPECT_FALSE(missing.image);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("none.json")));
}

// Picked by mistake: a FIFO would hold the open (and so the command or the window) until some writer
// came, a device would be read as if it were a file. Each is refused at once, saying what it is.
TEST(ControllerFile, AFifoADeviceOrAFolderIsRefusedAtOnceWithWhatItIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* mentions;
    } cases[] = {
        {fifo, "FIFO"},
        {QStringLiteral("/dev/zero"), "device"},
        {dir.path(), "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto reading = std::async(std::launch::async, [&] { return ReadControllerFile(c.path); });
        if (reading.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            // A reader stuck in the open of the FIFO: a writer that comes and goes lets it end.
            const int fd = ::open(QFile::encodeName(c.path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            ADD_FAILURE() << "still reading after 2 s";
        }
        const ParsedFile parsed = reading.get();
        EXPECT_FALSE(parsed.image);
        EXPECT_TRUE(parsed.error.contains(c.path) && parsed.error.contains(QLatin1String(c.mentions)))
            << parsed.error.toStdString();
    }
}

TEST(ControllerFile, SaveSaysWhereItFailed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.json"));
    QString error;
    ASSERT_TRUE(SaveControllerFile(path, SampleImage(), &error)) << error.toStdString();
    EXPECT_TRUE(ReadControllerFile(path).image);
    EXPECT_FALSE(
        SaveControllerFile(dir.filePath(QStringLiteral("no/such/dir/unit.json")), SampleImage(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("unit.json")));
}

// A disk that fills half way through the file (here a size limit, as a small partition gives): the old
// file stays whole, and the reason is the device's, not "Unknown error".
TEST(ControllerFile, ASaveTheDiskCutsShortKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.json"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    const qsizetype size = ToJson(SampleImage()).size();
    ASSERT_GT(size, 64);
    QString error;
    bool saved = true;
    {
        krv::test::FileSizeLimit full(static_cast<rlim_t>(size / 2));
        saved = SaveControllerFile(path, SampleImage(), &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QLatin1String("unit.json"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String("Unknown error"))) << error.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left
}

}  // namespace
}  // namespace krv::backup
