// What differs between a controller file and a controller (or another file), with the channels of the
// file mapped onto the controller's: file channel 1 may go to channels 1 to 4 of a bigger unit.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "backup/controller_file.h"

namespace krv::backup {

struct ChannelMap {
    std::map<int, std::vector<int>> targets;  // file channel -> controller channels
    // Every channel both have, onto itself.
    static ChannelMap Identity(int fileChannels, int controllerChannels);
};

// Items "F=T" with T a channel, a range "1-4" or a list "1,3": file channel F onto those channels.
// False, with the reason, for a malformed item, a channel outside 1..8 or a controller channel that two
// file channels would both go to.
bool ParseChannelMap(const QStringList& items, ChannelMap* map, QString* error);

// The first reason why the map cannot be used with these layouts; empty when it can.
QString CheckChannelMap(const ChannelMap& map, int fileChannels, int controllerChannels);

struct Difference {
    const ParameterSpec* spec = nullptr;  // nullptr: a pattern word
    int patternPos = -1;                  // 0..151 for a pattern word
    int fileChannel = 0;
    int channel = 0;  // on the controller
    int alarm = 0;
    uint16_t readReg = 0;
    uint16_t writeReg = 0;
    uint16_t fileWord = 0;
    std::optional<uint16_t> controllerWord;  // empty: not read from the controller
    bool writable = true;                    // false: the controller has no such channel or alarm

    QString What() const;  // "输入上限值 (range_high),通道 2" or "pattern 1 step 3 time"
    QString FileText() const;
    QString ControllerText() const;
};

// Every value of the file whose mapped counterpart on the controller differs or is missing, in write
// order (parameters in catalogue order, then the pattern words).
std::vector<Difference> Compare(const ControllerImage& file, const ControllerImage& controller,
                                const ChannelMap& map);

// What a restore should show before it writes anything: another firmware, another layout, file channels
// that go nowhere, second alarms the controller has no place for, a file that does not say in which
// temperature unit its temperatures are (a backup above access level 0 leaves the unit out) for a
// controller whose unit was read.
QStringList Mismatches(const ControllerImage& file, const ControllerImage& controller, const ChannelMap& map);

// What a compare tells besides the differences: another firmware or layout, file channels that go
// nowhere, a file without the temperature unit, and the places of the controller that no value of the
// file goes to. *partial is set when the controller holds settings the file has nothing for (channels or
// second alarms of the controller's layout, the unit, a setting missing from the file): a compare then
// cannot call the two the same. Channels that the operator's own map (ownMap) leaves out are told but
// do not make it partial.
QStringList CompareNotes(const ControllerImage& file, const ControllerImage& controller,
                         const ChannelMap& map, bool ownMap, bool* partial);

}  // namespace krv::backup
