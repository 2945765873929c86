/*
 * Compares a controller file with the image of a controller and puts into words what differs. A
 * channel map, parsed from the operator's items or built as the identity, says where the channels
 * of the file go. Compare walks the file's values through that map and returns a Difference for
 * each place that holds another word or was not read. Mismatches and CompareNotes add the lines no
 * single value can carry, such as another firmware or channels left out, and share the small line
 * helpers for that. Everything is worked out from the images passed in: nothing here talks to the
 * controller or keeps state between calls. Check the map against both layouts before relying on
 * it, since Compare itself only marks places the controller lacks as not writable.
 */
#include "backup/backup_diff.h"

#include <QCoreApplication>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "backup/backup_texts.h"
#include "model/pattern_words.h"

namespace krv::backup {

namespace {

// What the operator calls a parameter: the main window's own words for the row it is set in.
QString OperatorName(const char* key) {
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools; the translation itself is
    // made on each call, so it follows the language installed at that moment. The context
    // "MainWindow" must be the same here and in the translate call, or the text is not found.
    static const std::map<std::string_view, const char*> names = {
        {"temperature_unit", QT_TRANSLATE_NOOP("MainWindow", "温度单位")},
        {"channel_switches", QT_TRANSLATE_NOOP("MainWindow", "通道开关")},
        {"input_type", QT_TRANSLATE_NOOP("MainWindow", "输入种类")},
        {"range_high", QT_TRANSLATE_NOOP("MainWindow", "输入上限值")},
        {"range_low", QT_TRANSLATE_NOOP("MainWindow", "输入下限值")},
        {"input_offset", QT_TRANSLATE_NOOP("MainWindow", "输入补偿")},
        {"control_method", QT_TRANSLATE_NOOP("MainWindow", "控制方式")},
        {"output1_mode", QT_TRANSLATE_NOOP("MainWindow", "输出模式(主)")},
        {"output2_mode", QT_TRANSLATE_NOOP("MainWindow", "输出模式(副)")},
        {"proportional_band", QT_TRANSLATE_NOOP("MainWindow", "比例带")},
        {"integral_time", QT_TRANSLATE_NOOP("MainWindow", "积分时间")},
        {"derivative_time", QT_TRANSLATE_NOOP("MainWindow", "微分时间")},
        {"integral_default", QT_TRANSLATE_NOOP("MainWindow", "积分默认值")},
        {"pd_offset", QT_TRANSLATE_NOOP("MainWindow", "PD 默认值")},
        {"cycle_time1", QT_TRANSLATE_NOOP("MainWindow", "输出一控制周期")},
        {"cycle_time2", QT_TRANSLATE_NOOP("MainWindow", "输出二控制周期")},
        {"output_limit_low", QT_TRANSLATE_NOOP("MainWindow", "输出下限")},
        {"output_limit_high", QT_TRANSLATE_NOOP("MainWindow", "输出上限")},
        {"dead_band", QT_TRANSLATE_NOOP("MainWindow", "不动带")},
        {"p_coefficient", QT_TRANSLATE_NOOP("MainWindow", "P 系数")},
        {"hysteresis1", QT_TRANSLATE_NOOP("MainWindow", "迟滞一")},
        {"hysteresis2", QT_TRANSLATE_NOOP("MainWindow", "迟滞二")},
        {"analog_adjust_high", QT_TRANSLATE_NOOP("MainWindow", "模拟调整上限")},
        {"analog_adjust_low", QT_TRANSLATE_NOOP("MainWindow", "模拟调整下限")},
        {"ratio", QT_TRANSLATE_NOOP("MainWindow", "比率")},
        {"event_setting", QT_TRANSLATE_NOOP("MainWindow", "Evt 设定")},
        {"alarm_mode", QT_TRANSLATE_NOOP("MainWindow", "警报模式")},
        {"alarm_high", QT_TRANSLATE_NOOP("MainWindow", "警报上限")},
        {"alarm_low", QT_TRANSLATE_NOOP("MainWindow", "警报下限")},
        {"alarm_delay", QT_TRANSLATE_NOOP("MainWindow", "警报延迟")},
        {"set_value", QT_TRANSLATE_NOOP("MainWindow", "设定值")},
        {"start_pattern", QT_TRANSLATE_NOOP("MainWindow", "开始程序")},
        {"start_step", QT_TRANSLATE_NOOP("MainWindow", "开始步骤")},
    };
    const auto it = names.find(key);
    // A key without a row gives an empty string, by which What() knows to show the bare key.
    return it == names.end() ? QString() : QCoreApplication::translate("MainWindow", it->second);
}

// The words lie in four runs: 0 to 7 the last steps, 8 to 15 the counts, 16 to 23 the links, and
// from 24 on set value and time in turn, two words a step and 16 a pattern. Position 47 gives k =
// 23: odd, so a time, of pattern 23 / 16 = 1 and step (23 % 16) / 2 = 3.
QString PatternWordText(int pos) {
    if (pos < 8) return Text("PatternLastStep").arg(pos);
    if (pos < 16) return Text("PatternCount").arg(pos - 8);
    if (pos < 24) return Text("PatternLink").arg(pos - 16);
    const int k = pos - 24;
    return Text(k % 2 == 0 ? "PatternSetValue" : "PatternTime").arg(k / 16).arg((k % 16) / 2);
}

// The switch-off mask is one register with a bit per channel (bit c - 1: channel c off). Each channel
// the map writes takes the bit of its file channel; every other keeps the controller's, as its other
// values are left alone. Unread, the controller's bits are not known: the file's stand in.
uint16_t MappedSwitches(const FileValue& v, const ControllerImage& file, const ControllerImage& controller,
                        const ChannelMap& map) {
    const FileValue* unit = controller.Find(v.spec, 0, 0);
    uint16_t word = unit ? unit->word : v.word;
    // With the file's mask 0001 (channel 1 off), the controller's 0100 and the map 1 -> 1,2 the
    // bits of channels 1 and 2 are set and that of channel 3 stays: the word becomes 0111.
    for (const auto& [from, to] : map.targets) {
        if (from > file.channels) continue;
        const bool off = (v.word >> (from - 1)) & 1u;
        for (int t : to) {
            // A bit beyond the controller's layout stands for no channel there and is left as it
            // was.
            if (t > controller.channels) continue;
            const auto bit = static_cast<uint16_t>(1u << (t - 1));
            word = off ? static_cast<uint16_t>(word | bit) : static_cast<uint16_t>(word & ~bit);
        }
    }
    return word;
}

// Empty when the file holds the unit. Set values, ranges and limits go in as the numbers they are: in
// a controller of the other unit each means another temperature.
QString UnitLine(const ControllerImage& file, const ControllerImage& controller) {
    const ParameterSpec* unit = FindParameter(QStringLiteral("temperature_unit"));
    if (!unit || file.Find(unit, 0, 0)) return {};
    const FileValue* held = controller.Find(unit, 0, 0);
    // Without the controller's word the line can only say that neither side tells the unit.
    // Otherwise the controller's word names it: any value but 0 is Celsius.
    if (!held) return Text("NoUnitEither");
    return Text("NoUnitInFile").arg(Text(held->word != 0 ? "Celsius" : "Fahrenheit"));
}

// Empty when both words are equal; the callers skip an empty line.
QString FirmwareLine(const ControllerImage& file, const ControllerImage& controller) {
    if (file.firmwareWord == controller.firmwareWord) return {};
    return Text("FirmwareDiffers")
        .arg(FirmwareText(file.firmwareWord), FirmwareText(controller.firmwareWord));
}

QString LayoutLine(const ControllerImage& file, const ControllerImage& controller) {
    if (file.channels == controller.channels) return {};
    return Text("LayoutDiffers").arg(file.channels).arg(controller.channels);
}

// Blanks around the number are accepted, so "1, 3" parses; an empty text fails. The bound of 8
// holds before any layout is known: CheckChannelMap later narrows it to the real counts.
std::optional<int> ParseChannel(const QString& text) {
    bool ok = false;
    const int c = text.trimmed().toInt(&ok);
    if (!ok || c < 1 || c > 8) return std::nullopt;
    return c;
}

}  // namespace

// Stops at the smaller layout. A file of 8 channels and a controller of 4 give entries for 1 to 4;
// the file's channels 5 to 8 get none, and the notes then report them as going nowhere.
ChannelMap ChannelMap::Identity(int fileChannels, int controllerChannels) {
    ChannelMap map;
    for (int c = 1; c <= fileChannels && c <= controllerChannels; ++c)
        map.targets[c] = {c};
    return map;
}

// The map is built aside and handed over at the end, so a false return leaves *map as it was. An
// empty list succeeds with an empty map, which BackupSession takes as the wish for the identity.
bool ParseChannelMap(const QStringList& items, ChannelMap* map, QString* error) {
    ChannelMap result;
    // Spans all items, so "1=2" followed by "3=2" is refused just as "1=2,2" is. Otherwise two
    // file values would be meant for one register and the later write would win.
    std::set<int> used;
    for (const QString& item : items) {
        const auto fail = [&](const QString& why) {
            if (error) *error = Text("BadMap").arg(item, why);
            return false;
        };
        const QStringList sides = item.split(QLatin1Char('='));
        if (sides.size() != 2) return fail(Text("MapForm"));
        const auto from = ParseChannel(sides[0]);
        if (!from) return fail(Text("MapChannel"));
        std::vector<int> to;
        for (const QString& part : sides[1].split(QLatin1Char(','))) {
            const QStringList range = part.split(QLatin1Char('-'));
            // "3" gives lo and hi the same channel and "1-4" the two ends. "1-2-3" has too many
            // parts, "2-" an empty end and "4-1" its ends reversed: all three are refused.
            const auto lo = range.size() <= 2 ? ParseChannel(range.first()) : std::nullopt;
            const auto hi = range.size() == 2 ? ParseChannel(range.last()) : lo;
            if (!lo || !hi || *hi < *lo) return fail(Text("MapChannel"));
            for (int c = *lo; c <= *hi; ++c) {
                if (!used.insert(c).second) return fail(Text("MapTwice").arg(c));
                to.push_back(c);
            }
        }
        // A file channel may come in several items: "1=1" and "1=3" add up to 1 -> 1,3.
        auto& targets = result.targets[*from];
        targets.insert(targets.end(), to.begin(), to.end());
    }
    *map = std::move(result);
    return true;
}

// The parser lets through any channel from 1 to 8, so the map has to be tested again once both
// layouts are known. Entries come in ascending order of the file channel, and the first that does
// not fit is the one named.
QString CheckChannelMap(const ChannelMap& map, int fileChannels, int controllerChannels) {
    for (const auto& [from, to] : map.targets) {
        if (from > fileChannels) return Text("MapNoFileChannel").arg(from).arg(fileChannels);
        for (int c : to)
            if (c > controllerChannels) return Text("MapNoChannel").arg(c).arg(controllerChannels);
    }
    return {};
}

// A null spec marks a pattern word, for which patternPos alone counts. Channel 0 and alarm 0 mean
// that the value does not belong to a channel or an alarm, so no suffix is added.
QString Difference::What() const {
    if (!spec) return PatternWordText(patternPos);
    // The operator's word, with the file's key to find it in the file.
    const QString word = OperatorName(spec->name);
    QString text = word.isEmpty() ? QLatin1String(spec->name)
                                  : QStringLiteral("%1 (%2)").arg(word, QLatin1String(spec->name));
    if (channel) text += Text("OfChannel").arg(channel);
    if (alarm) text += Text("OfAlarm").arg(alarm);
    return text;
}

// This is the word meant for the controller. For the channel switches it is the mapped mask, which
// can differ from the number standing in the file.
QString Difference::FileText() const {
    return spec ? ValueText(*spec, fileWord) : QString::number(fileWord);
}

// A missing word has two causes, told apart by writable: the place exists but was not read, or the
// controller's layout has no such place.
QString Difference::ControllerText() const {
    if (!controllerWord) return writable ? Text("NotRead") : Text("NoSuchPlace");
    return spec ? ValueText(*spec, *controllerWord) : QString::number(*controllerWord);
}

// One value of the file can give several differences: with 1 -> 1,2,3,4 a range_high of file
// channel 1 is held against four places. The result keeps the order of file.values, and a restore
// writes in that order.
std::vector<Difference> Compare(const ControllerImage& file, const ControllerImage& controller,
                                const ChannelMap& map) {
    std::vector<Difference> out;
    for (const FileValue& v : file.values) {
        std::vector<int> targets;
        // Channel 0 marks a value of the whole controller. It has one place, whatever the map
        // says.
        if (v.channel == 0) {
            targets = {0};
        } else {
            const auto it = map.targets.find(v.channel);
            if (it == map.targets.end()) continue;  // not asked for
            targets = it->second;
        }
        for (int t : targets) {
            Difference d;
            d.spec = v.spec;
            d.fileChannel = v.channel;
            d.channel = t;
            d.alarm = v.alarm;
            // All channels share the switch register, so copying the file's word as it is would
            // also switch channels the map does not name.
            d.fileWord =
                v.spec->block == BlockId::ChannelSwitches ? MappedSwitches(v, file, controller, map) : v.word;
            // The offset is worked out with the controller's channel count, not the file's,
            // because the register is looked up in the controller.
            const auto slot = SlotOffset(*v.spec, controller.channels, t, v.alarm);
            d.writable = slot.has_value();
            // Without a slot these are the bare base registers and do not point at a place of this
            // value: use them only when writable is true.
            d.readReg = static_cast<uint16_t>(v.spec->readBase + slot.value_or(0));
            d.writeReg = static_cast<uint16_t>(v.spec->writeBase + slot.value_or(0));
            // A place without a word read is listed too, with controllerWord empty: a restore then
            // writes it, and a compare does not pass over it.
            if (const FileValue* c = controller.Find(v.spec, t, v.alarm)) {
                if (c->word == d.fileWord) continue;
                d.controllerWord = c->word;
            }
            out.push_back(d);
        }
    }
    // Pattern words belong to no channel, so the map has no say here. They are compared position
    // by position, and spec stays null to mark them.
    for (int pos = 0; pos < kPatternWords; ++pos) {
        const auto i = static_cast<std::size_t>(pos);
        if (file.patterns[i] == controller.patterns[i]) continue;
        Difference d;
        d.patternPos = pos;
        d.readReg = d.writeReg = UploadRegister(pos);
        d.fileWord = file.patterns[i];
        d.controllerWord = controller.patterns[i];
        out.push_back(d);
    }
    return out;
}

// Nothing is decided here: BackupSession shows these lines to the operator before the first write
// and carries them into its outcome.
QStringList Mismatches(const ControllerImage& file, const ControllerImage& controller,
                       const ChannelMap& map) {
    QStringList out;
    for (const QString& line : {FirmwareLine(file, controller), LayoutLine(file, controller)})
        if (!line.isEmpty()) out << line;
    for (int c = 1; c <= file.channels; ++c)
        if (!map.targets.count(c)) out << Text("ChannelNotRestored").arg(c);
    // Only second alarms of mapped channels count, as those of a channel left out are not restored
    // anyway.
    bool secondAlarms = false;
    for (const FileValue& v : file.values)
        if (v.alarm == 2 && map.targets.count(v.channel)) secondAlarms = true;
    if (secondAlarms && AlarmsPerChannel(controller.channels) < 2) out << Text("NoSecondAlarm");
    // Where neither unit is known there is nothing to hold up: the restore cannot tell either way.
    const FileValue* unit = controller.Find(FindParameter(QStringLiteral("temperature_unit")), 0, 0);
    if (const QString line = UnitLine(file, controller); unit && !line.isEmpty()) out << line;
    return out;
}

QStringList CompareNotes(const ControllerImage& file, const ControllerImage& controller,
                         const ChannelMap& map, bool ownMap, bool* partial) {
    QStringList out;
    bool notSame = false;
    for (const QString& line : {FirmwareLine(file, controller), LayoutLine(file, controller)})
        if (!line.isEmpty()) out << line;
    for (int c = 1; c <= file.channels; ++c)
        if (!map.targets.count(c)) out << Text("ChannelNotCompared").arg(c);
    if (const QString unit = UnitLine(file, controller); !unit.isEmpty()) out << unit;

    // Every place of the controller some value of the file goes to; what is left was not looked at.
    std::set<std::tuple<const ParameterSpec*, int, int>> covered;
    // The controller channels the map reaches. They tell a channel left out as a whole from a
    // single setting missing on a channel that was compared.
    std::set<int> targets;
    for (const auto& [from, to] : map.targets)
        targets.insert(to.begin(), to.end());
    for (const FileValue& v : file.values) {
        if (v.channel == 0) {
            covered.insert({v.spec, 0, 0});
            continue;
        }
        const auto it = map.targets.find(v.channel);
        if (it == map.targets.end()) continue;
        // The map changes only the channel; the alarm number is carried over as it is.
        for (int t : it->second)
            covered.insert({v.spec, t, v.alarm});
    }
    std::set<int> channels;
    bool secondAlarms = false;
    // The order of the tests decides the wording: the unit has its line already, values on
    // unmapped channels are gathered by channel number, second alarms share one line, and only the
    // rest are named one by one. A file of 4 channels against a controller of 8 under the identity
    // map thus gives one line with "5, 6, 7, 8".
    for (const FileValue& c : controller.values) {
        if (covered.count({c.spec, c.channel, c.alarm})) continue;
        if (c.spec->block == BlockId::TemperatureUnit) {
            notSame = true;  // told above
        } else if (c.channel != 0 && !targets.count(c.channel)) {
            channels.insert(c.channel);
        } else if (c.alarm == 2) {
            secondAlarms = true;
        } else {
            // Filled just far enough for What(); this Difference is not returned as one.
            Difference d;
            d.spec = c.spec;
            d.channel = c.channel;
            d.alarm = c.alarm;
            out << Text("NotInFile").arg(d.What());
            notSame = true;
        }
    }
    if (!channels.empty()) {
        QStringList numbers;
        for (int c : channels)
            numbers << QString::number(c);
        out << Text("ChannelsNotCompared").arg(numbers.join(QStringLiteral(", ")));
        // Without a map of the operator's the file's layout lacks them.
        notSame = notSame || !ownMap;
    }
    if (secondAlarms) {
        out << Text("SecondAlarmsNotCompared");
        notSame = true;
    }
    // Set on every call, to false as well, so the caller need not preset it; a null pointer drops
    // the answer.
    if (partial) *partial = notSame;
    return out;
}

}  // namespace krv::backup
