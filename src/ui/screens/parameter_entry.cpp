/*
 * Turns key presses, selections and clicks on the parameter controls into register writes. Most
 * handlers decode the channel, and a row or group, from the control's Tag, check the connection,
 * update the window where needed and queue the write without waiting for the controller.
 * WriteRefused is the way back: it names the setting from the register address, tells the operator
 * and restores the field last typed in if its write was the one refused. ProgDispSV2Change stores
 * a display choice and writes nothing.
 */
#include "ui/screens/parameter_entry.h"

#include <array>
#include <cstdint>
#include <utility>

#include "model/numeric_entry.h"
#include "model/register_map.h"
#include "ui/screens/main_window_texts.h"

namespace krv {

namespace {

constexpr int kEnter = 13;
const QString kCaption = QStringLiteral("krvset");

// Write base (channel 1) of the mode groups: run state, control method, output 1 mode, output 2 mode.
constexpr std::array<uint16_t, 5> kModeGroupWrite = {0, reg::kRunStateWrite, reg::kCtrlMethodWrite,
                                                     reg::kOut1ModeWrite, reg::kOut2ModeWrite};
// Output modes have three choices; clicking the lit one again switches the output's mode off.
constexpr int kOutputModeOff = 4;

bool IsChannel(int c) {
    return c >= 1 && c <= kMaxChannels;
}

}  // namespace

ParameterEntry::ParameterEntry(AppState& state, WindowFields& mainWindow, OperatorPrompts& prompts,
                               ModePanelUpdate updateModePanels, BlockRepaint repaintBlock)
    : state_(state),
      main_(mainWindow),
      prompts_(prompts),
      updateModePanels_(std::move(updateModePanels)),
      repaintBlock_(std::move(repaintBlock)) {}

// One handler serves a whole family of controls, which differ by Tag. The lambdas capture this, so
// the object must stay in place for as long as events can fire.
void ParameterEntry::Bind(FormEvents& events) {
    events.Bind("RangeHi1KeyPress", [this](const ControlEvent& e) { RangeHi1KeyPress(e); });
    events.Bind("Input1Change", [this](const ControlEvent& e) { Input1Change(e); });
    events.Bind("RUN1Click", [this](const ControlEvent& e) { RUN1Click(e); });
    events.Bind("AT1Click", [this](const ControlEvent& e) { AT1Click(e); });
    events.Bind("Ch1EnPLClick", [this](const ControlEvent& e) { Ch1EnPLClick(e); });
    events.Bind("DEGCClick", [this](const ControlEvent& e) { DEGCClick(e); });
    events.Bind("ProgDispSV2Change", [this](const ControlEvent& e) { ProgDispSV2Change(e); });
}

// Both numbers are cut to 16 bits; a negative value goes out in two's complement, -5 as 0xFFFB.
void ParameterEntry::Queue(int addr, int value) {
    state_.writes.QueueWrite(WriteRequest::Plain(static_cast<uint16_t>(addr), static_cast<uint16_t>(value)));
}

// Tells the operator which setting was not written. Handlers call it before they change state or
// colours, so a click made offline leaves no trace in the window.
bool ParameterEntry::Connected(const QString& setting) {
    if (state_.link.bConnected) return true;
    notes_->Tell(MainText(QStringLiteral("EntryNotConnected")).arg(setting));
    return false;
}

void ParameterEntry::RangeHi1KeyPress(const ControlEvent& e) {
    if (e.key != kEnter) return;
    // Tag 63 means table row 6, channel 3, which is the register two above the row's base.
    const int k = e.tag / 10;
    const int c = e.tag % 10;
    if (k < 1 || k >= static_cast<int>(reg::kEditRegisterTable.size()) || !IsChannel(c)) return;
    const reg::EditRow& row = reg::kEditRegisterTable[k];
    // A write base of 0 marks a row that has no register to write.
    if (row.writeBase == 0) return;
    if (!Connected(SettingOf(static_cast<uint16_t>(row.writeBase + c - 1)))) {
        main_.RestoreEntry(e.sender);
        return;
    }

    const QString text = main_.Text(e.sender);
    bool conversionFailed = false;
    const int v = ParseNumericEntry(text, row.decimals, false, &conversionFailed);
    if (conversionFailed) {
        prompts_.Message(InvalidIntegerMessage(text), kCaption);
        Rejected(e, text, row.decimals);
        return;
    }
    // A rejected entry leaves the slot as it was; the field shows the controller's value again rather
    // than a text the controller never got.
    if (v == kRejectEntry) {
        Rejected(e, text, row.decimals);
        return;
    }
    // The field and its register are remembered so that WriteRefused can restore the field if the
    // controller says no. Only the latest entry is kept.
    Queue(row.writeBase + c - 1, v);
    lastEntryField_ = e.sender;
    lastEntryReg_ = row.writeBase + c - 1;
}

// Explains why an entry was not taken, then puts the controller's value back. The text is parsed a
// second time with the third argument true, to tell a number that is too large from text that is
// no number.
void ParameterEntry::Rejected(const ControlEvent& e, const QString& text, int decimals) {
    const QString setting =
        ChannelSetting(e.tag % 10, MainList(QStringLiteral("ParamNames")).value(e.tag / 10));
    // Digits that read as a number outside one register word: the range is what the field can hold.
    const bool outOfRange = ParseNumericEntry(text, decimals, true) != kRejectEntry;
    // 0x8000 and 0x7FFF are the lowest and highest values of a signed 16-bit word, formatted with
    // the field's own decimals.
    if (outOfRange) {
        notes_->Tell(MainText(QStringLiteral("EntryOutOfRange"))
                         .arg(setting, text.trimmed(), FormatRegValue(0x8000, decimals),
                              FormatRegValue(0x7FFF, decimals)));
    } else {
        // Both texts go into one arg() call; chained calls would also replace a "%1" that the
        // operator had typed.
        notes_->Tell(MainText(QStringLiteral("EntryNotNumber")).arg(setting, text));
    }
    main_.RestoreEntry(e.sender);
}

// Finds the setting from a write address: a family covers kMaxChannels consecutive registers, so
// base + 2 is channel 3. An unknown address gives an empty text, which WriteRefused replaces with
// the address itself.
QString ParameterEntry::SettingOf(uint16_t reg) {
    const QStringList names = MainList(QStringLiteral("ParamNames"));
    for (int k = 1; k < static_cast<int>(reg::kEditRegisterTable.size()); ++k) {
        const int base = reg::kEditRegisterTable[k].writeBase;
        if (base != 0 && reg >= base && reg < base + kMaxChannels)
            return ChannelSetting(reg - base + 1, names.value(k));
    }
    struct Family {
        uint16_t base;
        const char* key;
    };
    static constexpr Family kFamilies[] = {
        {reg::kInputTypeWrite, "InputType"}, {reg::kAlarmModeWrite, "AlarmMode"},
        {reg::kRunStateWrite, "RUNLb"},      {reg::kCtrlMethodWrite, "CtrlMethodLb"},
        {reg::kOut1ModeWrite, "OutMode1Lb"}, {reg::kOut2ModeWrite, "OutMode2Lb"},
        {reg::kAutoTuneWrite, "AutoTune"},
    };
    for (const Family& f : kFamilies) {
        if (reg >= f.base && reg < f.base + kMaxChannels)
            return ChannelSetting(reg - f.base + 1, MainText(QString::fromLatin1(f.key)));
    }
    if (reg == reg::kChannelOffWrite) return MainText(QStringLiteral("ChannelSwitch"));
    if (reg == reg::kTempUnit) return MainText(QStringLiteral("TempUnit"));
    if (reg == reg::kUnlockPassword || reg == reg::kUnlockLevel)
        return MainText(QStringLiteral("PasswordLb"));
    return {};
}

void ParameterEntry::WriteRefused(uint16_t reg, uint16_t value, int code, const QString& setting,
                                  const QString& valueText) {
    QString what = setting;
    QString shown = valueText;
    // A caller that names the setting also supplies the value text, and both are used as given.
    // Otherwise they are worked out from the register and the raw value.
    if (what.isEmpty()) {
        what = SettingOf(reg);
        if (what.isEmpty())
            what =
                MainText(QStringLiteral("RegisterAt"))
                    .arg(QStringLiteral("0x") + QString::number(reg, 16).toUpper().rightJustified(4, u'0'));
        // Registers outside the edit table, such as the modes, are shown as whole numbers.
        int decimals = 0;
        for (int k = 1; k < static_cast<int>(reg::kEditRegisterTable.size()); ++k) {
            const int base = reg::kEditRegisterTable[k].writeBase;
            if (base != 0 && reg >= base && reg < base + kMaxChannels)
                decimals = reg::kEditRegisterTable[k].decimals;
        }
        // Passwords and their levels are never shown.
        const bool secret = reg >= reg::kPasswordLevelSelect && reg <= reg::kUnlockPassword;
        if (!secret) shown = FormatRegValue(value, decimals);
    }
    // An empty value text, as for a password, selects the message that mentions no value.
    if (shown.isEmpty())
        notes_->Tell(MainText(QStringLiteral("CommandRefused")).arg(what, ExceptionText(code)));
    else
        notes_->Tell(MainText(QStringLiteral("WriteRefused")).arg(what, shown, ExceptionText(code)));
    if (reg == lastEntryReg_ && !lastEntryField_.isEmpty()) main_.RestoreEntry(lastEntryField_);
}

// Tag 23 means alarm mode, slot 3. The selected index itself is the value written.
void ParameterEntry::Input1Change(const ControlEvent& e) {
    const int k = e.tag / 10;
    const int c = e.tag % 10;
    if (!IsChannel(c)) return;
    // Only the input-type (k 1) and alarm-mode (k 2) drop-downs raise this; any other tag names no
    // register, and writing the index to whichever register was written last would be a wrong write.
    int addr = 0;
    if (k == 1)
        addr = reg::kInputTypeWrite + c - 1;
    else if (k == 2)
        addr = reg::kAlarmModeWrite + c - 1;  // alarm slot: the second alarm of c uses slot c + 4
    else
        return;
    // The drop-down already shows the new choice, so its block is repainted to take that back.
    if (!Connected(SettingOf(static_cast<uint16_t>(addr)))) {
        if (repaintBlock_) repaintBlock_(k == 1 ? BlockId::InputTypes : BlockId::AlarmModes);
        return;
    }
    Queue(addr, main_.SelectedIndex(e.sender));
}

// The Tag holds group, channel and choice as three digits: 342 is output 1 mode, channel 4, choice
// 2. Choices count from 1 and register values from 0, so this queues 1 at the group's base + 3.
void ParameterEntry::RUN1Click(const ControlEvent& e) {
    const int g = e.tag / 100;
    const int c = (e.tag % 100) / 10;
    int v = e.tag % 10;
    if (g < 1 || g > 4 || !IsChannel(c)) return;
    if (!Connected(SettingOf(static_cast<uint16_t>(kModeGroupWrite[g] + c - 1)))) return;
    // If choice 2 is already lit, v becomes 4 and 3 is written. The comparison has to precede the
    // panel update, so that it sees the state from before the click.
    if ((g == 3 || g == 4) && v == state_.params.ModeState[g][c]) v = kOutputModeOff;
    if (updateModePanels_) updateModePanels_(g, c, v);
    Queue(kModeGroupWrite[g] + c - 1, v - 1);
}

void ParameterEntry::AT1Click(const ControlEvent& e) {
    const int c = e.tag;
    if (!IsChannel(c)) return;
    if (!Connected(SettingOf(static_cast<uint16_t>(reg::kAutoTuneWrite + c - 1)))) return;
    // Start or stop follows what the controller last reported, not the panel's colour.
    const bool stop = state_.params.ATRunning[c] != 0;
    state_.link.AtFlags[c] = stop ? 0 : 1;
    const Colour back = stop ? colour::kGray : colour::kGreen;
    const Colour fore = stop ? colour::kSilver : colour::kWhite;
    // The channel has a panel in the full and in the reduced view; both are painted so that they
    // agree.
    for (const QString& name : {QStringLiteral("AT%1").arg(c), QStringLiteral("LevelAT%1").arg(c)}) {
        main_.SetBackground(name, back);
        main_.SetTextColour(name, fore);
    }
    Queue(reg::kAutoTuneWrite + c - 1, stop ? 0 : 1);
}

void ParameterEntry::Ch1EnPLClick(const ControlEvent& e) {
    // At any access level other than 0 the click is ignored without a message.
    if (state_.poll.iAccessLevel != 0) return;
    const int b = e.tag;
    if (b < 0 || b >= kMaxChannels) return;
    if (!Connected(SettingOf(reg::kChannelOffWrite))) return;
    const QString panel = QStringLiteral("Ch%1EnPL").arg(b + 1);
    int& mask = state_.params.iChannelOffMask;
    // A set bit means the channel is off. With mask 0x05, channels 1 and 3 are off; clicking
    // channel 3 (b = 2) clears its bit and queues 0x01.
    if (mask & (1 << b)) {
        mask = (mask & ~(1 << b)) & 0xFF;
        main_.SetBackground(panel, colour::kGreen);
        main_.SetTextColour(panel, colour::kWhite);
    } else {
        mask |= 1 << b;
        main_.SetBackground(panel, colour::kGray);
        main_.SetTextColour(panel, colour::kSilver);
    }
    // One register holds the switches of all channels, so the whole mask is sent. It was updated
    // above, and a quick second click on another channel therefore builds on this one.
    Queue(reg::kChannelOffWrite, mask);
}

void ParameterEntry::DEGCClick(const ControlEvent& e) {
    if (state_.poll.iAccessLevel != 0) return;
    const int t = e.tag;
    if (!Connected(SettingOf(reg::kTempUnit))) return;
    // The two panels exclude each other: Tag 1 lights DEGC, any other Tag lights DEGF, and the Tag
    // is also the value queued.
    main_.SetBackground("DEGC", t == 1 ? colour::kBlue : colour::kGray);
    main_.SetBackground("DEGF", t == 1 ? colour::kGray : colour::kBlue);
    main_.SetTextColour("DEGC", colour::kWhite);
    main_.SetTextColour("DEGF", colour::kWhite);
    Queue(reg::kTempUnit, t);
}

void ParameterEntry::ProgDispSV2Change(const ControlEvent& e) {
    const int c = e.tag;
    if (!IsChannel(c)) return;
    // The choice affects the display alone, so it needs no connection and works offline.
    state_.live.ProgDisplayChoice[c] = main_.SelectedIndex(e.sender);
}

}  // namespace krv
