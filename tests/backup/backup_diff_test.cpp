// Differences between a controller file and a controller, with channel maps between layouts.
#include <gtest/gtest.h>

#include <optional>

#include "backup/backup_diff.h"

namespace krv::backup {
namespace {

// Every place the layout has, all words w.
ControllerImage Filled(int channels, uint16_t w) {
    ControllerImage img;
    img.channels = channels;
    img.firmwareWord = 0x0190;
    for (const ParameterSpec& p : Parameters()) {
        if (p.scope == Scope::Controller) {
            img.values.push_back({&p, 0, 0, w});
            continue;
        }
        for (int c = 1; c <= channels; ++c)
            for (int a = p.scope == Scope::Alarm ? 1 : 0;
                 a <= (p.scope == Scope::Alarm ? AlarmsPerChannel(channels) : 0); ++a)
                img.values.push_back({&p, c, a, w});
    }
    img.patterns.fill(w);
    img.Sort();
    return img;
}

void Set(ControllerImage& img, const char* name, int channel, int alarm, uint16_t word) {
    for (FileValue& v : img.values)
        if (QLatin1String(v.spec->name) == QLatin1String(name) && v.channel == channel && v.alarm == alarm)
            v.word = word;
}

TEST(BackupDiff, SameSettingsHaveNoDifferenceAndEachChangeIsNamedWithItsRegisters) {
    const ControllerImage file = Filled(8, 5);
    ControllerImage unit = file;
    EXPECT_TRUE(Compare(file, unit, ChannelMap::Identity(8, 8)).empty());

    Set(unit, "set_value", 8, 0, 7);
    Set(unit, "alarm_delay", 2, 1, 9);
    unit.patterns[30] = 1;
    const auto d = Compare(file, unit, ChannelMap::Identity(8, 8));
    ASSERT_EQ(d.size(), 3u);
    // Parameters in write order, then the pattern words.
    EXPECT_EQ(QLatin1String(d[0].spec->name), QLatin1String("alarm_delay"));
    EXPECT_EQ(d[0].readReg, 0x4891);
    EXPECT_EQ(d[0].writeReg, 0x1991);
    EXPECT_EQ(QLatin1String(d[1].spec->name), QLatin1String("set_value"));
    EXPECT_EQ(d[1].writeReg, 0x100F);  // channel 8's set value
    EXPECT_EQ(d[1].fileWord, 5);
    EXPECT_EQ(d[1].controllerWord, 7);
    EXPECT_EQ(d[2].spec, nullptr);
    EXPECT_EQ(d[2].patternPos, 30);
    EXPECT_EQ(d[2].writeReg, 0x4668 + 30);  // pattern 0, step 3, set value
}

TEST(BackupDiff, OneFileChannelOntoFourAndTheSecondAlarmsOfAFourChannelUnit) {
    ControllerImage file = Filled(4, 5);
    Set(file, "proportional_band", 1, 0, 123);
    Set(file, "alarm_mode", 3, 2, 6);  // alarm 2 of channel 3: slot 7
    const ControllerImage eight = Filled(8, 5);

    ChannelMap map;
    QString error;
    ASSERT_TRUE(ParseChannelMap({QStringLiteral("1=1-4")}, &map, &error)) << error.toStdString();
    std::vector<Difference> d;
    int noPlace = 0;
    for (const Difference& x : Compare(file, eight, map)) {
        if (x.writable)
            d.push_back(x);
        else
            ++noPlace;
    }
    // The second alarms of file channel 1 (four settings) have no place on any of the four channels.
    EXPECT_EQ(noPlace, 16);
    ASSERT_EQ(d.size(), 5u);
    // File channel 1 is switched off (mask 5): so are the four it goes to.
    EXPECT_EQ(QLatin1String(d[0].spec->name), QLatin1String("channel_switches"));
    EXPECT_EQ(d[0].fileWord, 0x0F);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(d[static_cast<std::size_t>(c)].channel, c);
        EXPECT_EQ(d[static_cast<std::size_t>(c)].fileChannel, 1);
        EXPECT_EQ(d[static_cast<std::size_t>(c)].writeReg, 0x1028 + c - 1);
        EXPECT_EQ(d[static_cast<std::size_t>(c)].fileWord, 123);
    }
    // Channels 2..4 of the file and the second alarms go nowhere: said before anything is written.
    const QStringList m = Mismatches(file, eight, map);
    EXPECT_EQ(m.size(), 5) << m.join(QLatin1Char('|')).toStdString();  // layout, channels 2..4, alarm 2

    // Onto a four-channel unit alarm 2 of channel 3 has its place, read 0x47C6 and written 0x10C6.
    ControllerImage four = Filled(4, 5);
    d = Compare(file, four, ChannelMap::Identity(4, 4));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].readReg, 0x47C6);
    EXPECT_EQ(d[1].writeReg, 0x10C6);
    EXPECT_TRUE(d[1].writable);
    EXPECT_TRUE(Mismatches(file, four, ChannelMap::Identity(4, 4)).isEmpty());

    // Onto an eight-channel unit it has none: a difference that cannot be written.
    d = Compare(file, eight, ChannelMap::Identity(4, 8));
    ASSERT_EQ(d.size(), 17u);  // the band of channel 1, and 16 second-alarm settings without a place
    for (const Difference& x : d) {
        EXPECT_EQ(x.writable, x.alarm != 2);
        if (x.alarm == 2) {
            EXPECT_FALSE(x.controllerWord);
        }
    }
}

// A compare tells what it could not compare as it is; where the controller holds places the file has
// nothing for, the two are not the same even without a single difference.
TEST(BackupDiff, ACompareNamesThePlacesOfTheControllerTheFileHasNothingFor) {
    struct Case {
        const char* what;
        int fileChannels, unitChannels;
        QStringList map;  // empty: every channel both have onto itself
        bool otherFirmware;
        bool partial;
        int lines;
        const char* named;  // in one of the lines
    };
    const Case cases[] = {
        {"the same layout and firmware", 8, 8, {}, false, false, 0, ""},
        {"another firmware alone is only told", 8, 8, {}, true, false, 1, "1.90"},
        {"six channels onto eight: 7 and 8 not looked at", 6, 8, {}, false, true, 2, "7, 8"},
        {"the operator's map leaves 2..8 out",
         8,
         8,
         {QStringLiteral("1=1")},
         false,
         false,
         8,
         "2, 3, 4, 5, 6, 7, 8"},
        // Layout, file channels 2..6, the controller's 7 and 8.
        {"file channel 1 onto 1..6 of eight leaves 7 and 8 out by choice",
         6,
         8,
         {QStringLiteral("1=1-6")},
         false,
         false,
         7,
         "7, 8"},
        // Layout, file channels 5..8, and the second alarms a four-channel unit has.
        {"eight channels onto four", 8, 4, {}, false, true, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ControllerImage file = Filled(c.fileChannels, 5);
        ControllerImage unit = Filled(c.unitChannels, 5);
        if (c.otherFirmware) unit.firmwareWord = 0x0201;
        ChannelMap map = ChannelMap::Identity(c.fileChannels, c.unitChannels);
        if (!c.map.isEmpty()) {
            ASSERT_TRUE(ParseChannelMap(c.map, &map, nullptr));
        }
        bool partial = !c.partial;
        const QStringList notes = CompareNotes(file, unit, map, !c.map.isEmpty(), &partial);
        EXPECT_EQ(partial, c.partial);
        EXPECT_EQ(notes.size(), c.lines) << notes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(notes.join(QLatin1Char('|')).contains(QLatin1String(c.named)))
            << notes.join(QLatin1Char('|')).toStdString();
    }

    // A setting the file lacks (written by hand, or by another version) is named.
    ControllerImage file = Filled(8, 5);
    std::erase_if(file.values, [](const FileValue& v) {
        return QLatin1String(v.spec->name) == QLatin1String("alarm_delay") && v.channel == 3;
    });
    bool partial = false;
    const QStringList notes = CompareNotes(file, Filled(8, 5), ChannelMap::Identity(8, 8), false, &partial);
    EXPECT_TRUE(partial);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QLatin1String("alarm_delay")) && notes[0].contains(QLatin1String("3")))
        << notes[0].toStdString();
}

// A backup above access level 0 leaves the unit out. Its set values, ranges and limits go in as the
// numbers they are: in a controller of the other unit each means another temperature.
TEST(BackupDiff, AFileWithoutTheTemperatureUnitIsToldBeforeARestoreAndByACompare) {
    struct Case {
        const char* what;
        std::optional<uint16_t> unitWord;  // the controller's; none: not read there either
        bool asked;                        // before a restore writes
        bool partial;                      // a compare does not call it the same
        const char* named;
    };
    const Case cases[] = {
        {"a controller in Fahrenheit", 0, true, true, "华氏"},
        {"a controller in Celsius", 1, true, true, "摄氏"},
        {"the controller's unit not read either", std::nullopt, false, false, ""},
    };
    const ParameterSpec* unit = FindParameter(QStringLiteral("temperature_unit"));
    ControllerImage file = Filled(8, 1000);
    std::erase_if(file.values, [&](const FileValue& v) { return v.spec == unit; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerImage controller = Filled(8, 1000);
        std::erase_if(controller.values, [&](const FileValue& v) { return v.spec == unit; });
        if (c.unitWord) {
            controller.values.push_back({unit, 0, 0, *c.unitWord});
            controller.Sort();
        }
        const ChannelMap map = ChannelMap::Identity(8, 8);
        EXPECT_TRUE(Compare(file, controller, map).empty());
        const QStringList asked = Mismatches(file, controller, map);
        ASSERT_EQ(asked.size(), c.asked ? 1 : 0) << asked.join(QLatin1Char('|')).toStdString();
        if (c.asked) {
            EXPECT_TRUE(asked[0].contains(QString::fromUtf8(c.named))) << asked[0].toStdString();
        }
        bool partial = !c.partial;
        const QStringList notes = CompareNotes(file, controller, map, false, &partial);
        EXPECT_EQ(partial, c.partial);
        ASSERT_EQ(notes.size(), 1) << notes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(notes[0].contains(QString::fromUtf8(c.named))) << notes[0].toStdString();
    }
    // A file that holds the unit has nothing of the sort to tell.
    EXPECT_TRUE(Mismatches(Filled(8, 1000), Filled(8, 0), ChannelMap::Identity(8, 8)).isEmpty());
}

TEST(BackupDiff, AValueTheControllerDidNotGiveIsADifference) {
    const ControllerImage file = Filled(8, 5);
    ControllerImage unit = file;
    // Above access level 0 the unit is not read.
    unit.values.erase(unit.values.begin());
    const auto d = Compare(file, unit, ChannelMap::Identity(8, 8));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(QLatin1String(d[0].spec->name), QLatin1String("temperature_unit"));
    EXPECT_TRUE(d[0].writable);
    EXPECT_FALSE(d[0].controllerWord);
}

// The switch-off mask is one register for all channels (bit c - 1: channel c off): a map moves each
// file channel's bit onto its targets and leaves the bits of the channels it does not write alone.
TEST(BackupDiff, TheChannelSwitchesFollowTheChannelMap) {
    struct Row {
        const char* what;
        int fileChannels;
        uint16_t fileMask, unitMask;
        QStringList map;  // empty: every channel both have onto itself
        uint16_t written;
    };
    const Row rows[] = {
        {"1=1 leaves channel 2 as it is", 8, 0x02, 0x00, {QStringLiteral("1=1")}, 0x00},
        {"1=1-4 gives 1..4 channel 1's switch", 8, 0x0E, 0x00, {QStringLiteral("1=1-4")}, 0x00},
        {"1=1-4 switches 1..4 off and keeps 5..8", 8, 0x01, 0xC0, {QStringLiteral("1=1-4")}, 0xCF},
        {"1=2 moves the bit and keeps channel 1", 8, 0x01, 0x00, {QStringLiteral("1=2")}, 0x02},
        {"1=2 switches 2 on", 8, 0x00, 0x03, {QStringLiteral("1=2")}, 0x01},
        {"identity copies the mask", 8, 0xA5, 0x00, {}, 0xA5},
        {"a 6-channel file keeps 7 and 8", 6, 0x3F, 0x80, {}, 0xBF},
    };
    const ParameterSpec* switches = FindParameter(QStringLiteral("channel_switches"));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ControllerImage file = Filled(r.fileChannels, 5);
        ControllerImage unit = Filled(8, 5);
        Set(file, "channel_switches", 0, 0, r.fileMask);
        Set(unit, "channel_switches", 0, 0, r.unitMask);
        ChannelMap map = ChannelMap::Identity(r.fileChannels, 8);
        if (!r.map.isEmpty()) {
            ASSERT_TRUE(ParseChannelMap(r.map, &map, nullptr));
        }
        std::optional<uint16_t> written;
        for (const Difference& d : Compare(file, unit, map)) {
            if (d.spec != switches) continue;
            EXPECT_FALSE(written) << "twice";
            EXPECT_EQ(d.writeReg, 0x10F6);
            EXPECT_EQ(d.controllerWord, r.unitMask);
            written = d.fileWord;
        }
        // No difference: the controller's word stands.
        EXPECT_EQ(written.value_or(r.unitMask), r.written);
    }
}

TEST(BackupDiff, ChannelMapsAreParsedAndCheckedAgainstBothLayouts) {
    struct Case {
        QStringList items;
        bool ok;
        std::map<int, std::vector<int>> targets;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("1=1-4")}, true, {{1, {1, 2, 3, 4}}}},
        {{QStringLiteral("1=1,3"), QStringLiteral("2=5-6")}, true, {{1, {1, 3}}, {2, {5, 6}}}},
        {{QStringLiteral("1=2"), QStringLiteral("3=2")}, false, {}},  // channel 2 twice
        {{QStringLiteral("0=1")}, false, {}},
        {{QStringLiteral("1=9")}, false, {}},
        {{QStringLiteral("1")}, false, {}},
        {{QStringLiteral("1=4-2")}, false, {}},
        {{QStringLiteral("1=a")}, false, {}},
    };
    for (const Case& c : cases) {
        ChannelMap map;
        QString error;
        EXPECT_EQ(ParseChannelMap(c.items, &map, &error), c.ok)
            << c.items.join(QLatin1Char(' ')).toStdString();
        if (c.ok)
            EXPECT_EQ(map.targets, c.targets);
        else
            EXPECT_FALSE(error.isEmpty());
    }
    ChannelMap map;
    ASSERT_TRUE(ParseChannelMap({QStringLiteral("1=5-7")}, &map, nullptr));
    EXPECT_TRUE(CheckChannelMap(map, 4, 8).isEmpty());
    EXPECT_TRUE(CheckChannelMap(map, 4, 6).contains(QLatin1String("7")));  // the unit has no channel 7
    ASSERT_TRUE(ParseChannelMap({QStringLiteral("5=1")}, &map, nullptr));
    EXPECT_FALSE(CheckChannelMap(map, 4, 8).isEmpty());  // the file has no channel 5
    EXPECT_EQ(ChannelMap::Identity(6, 4).targets.size(), 4u);
}

}  // namespace
}  // namespace krv::backup
