/*
 * Lets the operator choose the controller's serial settings, packs them into one word, stores it
 * in the settings file and queues it for the controller. The file is written before the controller
 * answers, so the queued write carries the word to go back to, and the methods for a refused or
 * unconfirmed write restore it. Selected and Select move the choices between the controls and
 * CommSettings; CopyCommSettings carries them on to the main window's link bar. The form's size
 * and control table at the end use the same control and handler names as the class.
 */
#include "ui/screens/comm_settings_dialog.h"

#include <QCoreApplication>
#include <QStringList>
#include <utility>

#include "link/serial_link.h"
#include "model/register_map.h"
#include "ui/screens/main_window_texts.h"

namespace krv {

namespace {

// Every text of the dialog, set again each time it is shown.
struct MzqTexts {
    QString caption;
    QString baudRate;
    QString parity;
    QString bitLen;
    QString stopBit;
    QString ok;
    QString protocol;
    QString address;
    // The place in a list is the index kept in CommSettings, here and in the lists below, so
    // entries may be reworded but not reordered.
    QStringList baudItems;
    QStringList parityItems;
    QStringList bitLenItems;
    QStringList stopBitItems;
    QStringList protocolItems;
};

// Built at each call, so the translations follow the language installed at that moment; a static
// copy would keep the first one. Values meet fields by position, so their order must follow the
// struct's.
MzqTexts Texts() {
    return MzqTexts{
        QCoreApplication::translate("CommSettings", "通讯协议设定"),
        QCoreApplication::translate("CommSettings", "传输速率"),
        QCoreApplication::translate("CommSettings", "同步位元"),
        QCoreApplication::translate("CommSettings", "位元长度"),
        QCoreApplication::translate("CommSettings", "停止位元"),
        QCoreApplication::translate("CommSettings", "确认"),
        QCoreApplication::translate("CommSettings", "通讯格式"),
        QCoreApplication::translate("CommSettings", "通讯位址"),
        {QStringLiteral("2400bps"), QStringLiteral("4800bps"), QStringLiteral("9600bps"),
         QStringLiteral("19200bps"), QStringLiteral("38400bps"), QStringLiteral("57600bps"),
         QStringLiteral("115200bps")},
        {QCoreApplication::translate("CommSettings", "无同位"),
         QCoreApplication::translate("CommSettings", "偶同位(Even)"),
         QCoreApplication::translate("CommSettings", "奇同位(Odd)")},
        {QCoreApplication::translate("CommSettings", "7 同位"),
         QCoreApplication::translate("CommSettings", "8 同位")},
        {QCoreApplication::translate("CommSettings", "1 同位"),
         QCoreApplication::translate("CommSettings", "2 同位")},
        {QStringLiteral("ASCII"), QStringLiteral("RTU")},
    };
}

const QString kCaption = QStringLiteral("krvset");

// An empty result means there is nothing to tell. The other texts name the file and the default
// settings used instead. The switch has no default, so a compiler can warn when Problem gains a
// value without a text here.
QString NotUsedText(const CommSettingsFileRead& read, const QString& path) {
    const QString defaults = CommSettingsText(kDefaultCommSettingsWord);
    switch (read.problem) {
        case CommSettingsFileRead::Problem::Unreadable:
            return QCoreApplication::translate("CommSettings",
                                               "通讯设定档 %1 无法读取 (%2), 通讯列改用预设设定 (%3)")
                .arg(path, read.reason, defaults);
        case CommSettingsFileRead::Problem::LineTooLong:
            return QCoreApplication::translate(
                       "CommSettings", "通讯设定档 %1 的第一行太长, 不是通讯设定值; 通讯列改用预设设定 (%2)")
                .arg(path, defaults);
        case CommSettingsFileRead::Problem::NoWord:
            return QCoreApplication::translate(
                       "CommSettings",
                       "通讯设定档 %1 的第一行不是通讯设定值 (十进制整数); 通讯列改用预设设定 (%2)")
                .arg(path, defaults);
        case CommSettingsFileRead::Problem::None:
            break;
    }
    return {};
}

}  // namespace

// Data bits, parity and stop bits appear in the usual short form: indexes 0, 1 and 0 give 7E1, and
// 1, 0 and 1 give 8N2. A parity index other than 0 or 1 reads as O.
QString CommSettingsText(int word) {
    const CommSettings s = UnpackCommSettingsWord(word);
    const QChar parity = s.parityIndex == 0 ? u'N' : (s.parityIndex == 1 ? u'E' : u'O');
    return QCoreApplication::translate("CommSettings", "位址 %1, %2 %3%4%5 %6")
        .arg(s.address)
        .arg(BaudOfIndex(s.baudIndex))
        .arg(s.dataBitsIndex == 0 ? 7 : 8)
        .arg(parity)
        .arg(s.stopBitsIndex == 0 ? 1 : 2)
        .arg(s.protocolIndex == 0 ? QStringLiteral("ASCII") : QStringLiteral("RTU"));
}

TMZQ1::TMZQ1(AppState& state, WindowFields& dialog, WindowFields& mainWindow, OperatorPrompts& prompts,
             CommSettingsFile file)
    : state_(state), dialog_(dialog), main_(mainWindow), prompts_(prompts), file_(std::move(file)) {}

// These names must match the onShow and onClick strings in MzqFormSpec and MzqControls. The
// handlers capture this, so the object must live as long as the events can call them.
void TMZQ1::Bind(FormEvents& events) {
    events.Bind("FormShow", [this](const ControlEvent&) { FormShow(); });
    events.Bind("ModBusClick", [this](const ControlEvent&) { ModBusClick(); });
    events.Bind("OKBt1Click", [this](const ControlEvent&) { OKBt1Click(); });
}

void TMZQ1::FormShow() {
    const MzqTexts t = Texts();
    dialog_.SetFocus("OKBt1");
    // Refilling a list loses its selection: keep the choices across the refill.
    const int stopBit = dialog_.SelectedIndex("ComStopBit");
    const int bitLen = dialog_.SelectedIndex("ComBitLen");
    const int parity = dialog_.SelectedIndex("ComParity");
    dialog_.SetText(kFormName, t.caption);
    dialog_.SetText("ComBaudRate", t.baudRate);
    dialog_.SetText("ComParity", t.parity);
    dialog_.SetText("ComBitLen", t.bitLen);
    dialog_.SetText("ComStopBit", t.stopBit);
    dialog_.SetText("OKBt1", t.ok);
    dialog_.SetText("ModBus", t.protocol);
    dialog_.SetText("ComAddrPL", t.address);
    // Only the three lists with translated entries are filled again. The baud rates and protocols
    // read the same in each language, so those groups keep both items and choice.
    dialog_.SetItems("ComParity", t.parityItems);
    dialog_.SetItems("ComBitLen", t.bitLenItems);
    dialog_.SetItems("ComStopBit", t.stopBitItems);
    dialog_.SelectEntry("ComStopBit", stopBit);
    dialog_.SelectEntry("ComBitLen", bitLen);
    dialog_.SelectEntry("ComParity", parity);
}

void TMZQ1::ModBusClick() {
    ApplyProtocolLock();
}

// Must run after a change of protocol, whether by click or through Select. Index 1 is RTU and 0 is
// ASCII, as in protocolItems. Going back to ASCII frees the data-bits list but leaves it on 8
// until the operator picks another; with any other index nothing changes.
void TMZQ1::ApplyProtocolLock() {
    // RTU frames always carry 8 data bits.
    switch (dialog_.SelectedIndex("ModBus")) {
        case 1:
            dialog_.SelectEntry("ComBitLen", 1);
            dialog_.SetEnabled("ComBitLen", false);
            break;
        case 0:
            dialog_.SetEnabled("ComBitLen", true);
            break;
        default:
            break;
    }
}

// Gives the raw choices; OKBt1Click passes them through FixFrameLength before packing.
CommSettings TMZQ1::Selected() const {
    CommSettings s;
    s.address = dialog_.SpinValue("ComAddr");
    s.dataBitsIndex = dialog_.SelectedIndex("ComBitLen");
    s.baudIndex = dialog_.SelectedIndex("ComBaudRate");
    s.parityIndex = dialog_.SelectedIndex("ComParity");
    s.protocolIndex = dialog_.SelectedIndex("ModBus");
    s.stopBitsIndex = dialog_.SelectedIndex("ComStopBit");
    return s;
}

void TMZQ1::Select(const CommSettings& s) {
    dialog_.SetSpinValue("ComAddr", s.address);
    dialog_.SelectEntry("ComBitLen", s.dataBitsIndex);
    dialog_.SelectEntry("ComBaudRate", s.baudIndex);
    dialog_.SelectEntry("ComParity", s.parityIndex);
    dialog_.SelectEntry("ModBus", s.protocolIndex);
    dialog_.SelectEntry("ComStopBit", s.stopBitsIndex);
    // Comes last because it reads the protocol just set and may override the data bits: with RTU
    // and data-bits index 0, the list still ends on 8 bits.
    ApplyProtocolLock();
}

void TMZQ1::OKBt1Click() {
    // Without a connection nothing would carry the word, and the file would name settings the
    // controller never got: the dialog stays open with the choices, for a connect first.
    if (!state_.link.bConnected) {
        if (notes_)
            notes_->Tell(
                MainText(QStringLiteral("EntryNotConnected")).arg(MainText(QStringLiteral("CommSetupBt"))));
        return;
    }
    const CommSettings fixed = FixFrameLength(Selected());
    const int word = PackCommSettingsWord(fixed);
    // While an earlier settings word still waits to be acknowledged, the file's word before that one
    // is what the controller holds.
    const WriteRequest* waiting = state_.writes.Find(WriteKind::CommSettings);
    // Read before file_.Write below replaces the file's word. Say the controller holds A and B is
    // queued: the file already names B. If C follows before B is answered, the word to return to
    // is still A, which the waiting request carries; the file would give B.
    const int previousWord = waiting ? waiting->restoreWord : file_.CurrentWord();
    QString error;
    // The file goes first: if it cannot take the word, the dialog stays open and nothing is queued
    // for the controller.
    if (!file_.Write(word, &error)) {
        prompts_.Message(error, kCaption);
        return;
    }
    // FixFrameLength may have changed the stop bits. Showing the packed ones keeps the dialog
    // right for its next opening, since FormShow carries the choice over.
    dialog_.SelectEntry("ComStopBit", fixed.stopBitsIndex);
    dialog_.SetVisible(kFormName, false);
    // The link bar is not changed yet; CommSettingsAcknowledged copies the settings there.
    state_.writes.QueueWrite(
        WriteRequest::CommSettings(reg::kCommSettings, static_cast<uint16_t>(word), previousWord));
}

void TMZQ1::CopyCommSettings() {
    main_.SelectEntry("ComBaudrate", dialog_.SelectedIndex("ComBaudRate"));
    main_.SelectEntry("ComParity", dialog_.SelectedIndex("ComParity"));
    main_.SelectEntry("ComDataLen", dialog_.SelectedIndex("ComBitLen"));
    main_.SelectEntry("ComStopBit", dialog_.SelectedIndex("ComStopBit"));
    main_.SetSpinValue("ComAddr", dialog_.SpinValue("ComAddr"));
    // The link bar has a check box where the dialog has a list: cleared for RTU (1), ticked for
    // ASCII (0) and also when no protocol is chosen.
    main_.SetChecked("ComProtocol", dialog_.SelectedIndex("ModBus") != 1);
}

// Works from the acknowledged word, not from the dialog's present choices, which the operator may
// have changed since sending. Select must come first, because CopyCommSettings reads the dialog.
void TMZQ1::CommSettingsAcknowledged(int word) {
    Select(UnpackCommSettingsWord(word));
    CopyCommSettings();
}

QString TMZQ1::ReadSettingsFile() {
    const CommSettingsFileRead read = file_.Read();
    if (!read.diagnostic.isEmpty()) main_.SetText("ErrMessage", read.diagnostic);
    // Without a usable word the dialog and the link bar start from the defaults; the returned text
    // gives the reason, if there is one to tell.
    Select(read.found ? UnpackCommSettingsWord(read.word) : CommSettings());
    CopyCommSettings();
    return NotUsedText(read, file_.Path());
}

// The controls go to the defaults even when the file cannot be written, and the returned text then
// reports the file. The file gets kDefaultCommSettingsWord and the controls get CommSettings(), so
// the two must describe the same settings.
QString TMZQ1::FactoryRestoreReset() {
    QString error;
    const QString problem = file_.Write(kDefaultCommSettingsWord, &error) ? QString() : NotUpdated(error);
    Select(CommSettings());
    CopyCommSettings();
    return problem;
}

// If B is acknowledged and a later C is dropped, the file still names C from the OK click. It is
// set back to B here, and so is the dialog, even when the file fails.
void TMZQ1::LaterCommSettingsDropped(int acknowledgedWord) {
    QString error;
    if (!file_.Write(acknowledgedWord, &error) && notes_) notes_->Tell(NotUpdated(error));
    Select(UnpackCommSettingsWord(acknowledgedWord));
}

void TMZQ1::CommSettingsRefused(int previousWord) {
    QString error;
    // A negative word means there was no earlier one to go back to, so the file is removed;
    // ReadSettingsFile then finds no word and takes the defaults.
    const bool ok = previousWord < 0 ? file_.Remove(&error) : file_.Write(previousWord, &error);
    if (ok) return;
    main_.SetText("ErrMessage", error);
    if (notes_)
        notes_->Tell(QCoreApplication::translate("CommSettings",
                                                 "新的通讯设定没有生效, 通讯设定档也未能改回原来的设定 (%1); "
                                                 "下次启动时通讯列的设定未必是控制器所用的")
                         .arg(error));
}

// Unlike after a refusal, the controller may already use the sent settings. So the operator is
// told even when the file was restored, and the note spells out the sent word, which may be needed
// to connect again.
void TMZQ1::CommSettingsUnconfirmed(int sentWord, int previousWord) {
    QString error;
    const bool ok = previousWord < 0 ? file_.Remove(&error) : file_.Write(previousWord, &error);
    if (!ok) main_.SetText("ErrMessage", error);
    if (!notes_) return;
    QString text =
        QCoreApplication::translate("CommSettings",
                                    "通讯设定 (%1) 已送出, 控制器未确认; 控制器可能已改用这组设定: "
                                    "若以通讯列的设定连不上, 请在通讯列选这组设定再连接")
            .arg(CommSettingsText(sentWord));
    // Added to the same note, so the operator gets one message about both matters.
    if (!ok)
        text += QCoreApplication::translate("CommSettings", "; 通讯设定档未能改回原来的设定 (%1)").arg(error);
    notes_->Tell(text);
}

// Tells the operator once per changed state of the link bar. Connected at 9600, a change to 19200
// is told and a second call with the same bar is silent. Going back to 9600 clears barTold_, so
// choosing 19200 again is told again.
void TMZQ1::LinkBarChanged(const LinkConfig& connection) {
    const LinkConfig bar = ReadLinkBar(main_, state_.link.PortNumbers);
    if (!state_.link.bConnected || bar == connection) {
        barTold_.reset();
        return;
    }
    if (barTold_ == bar) return;
    barTold_ = bar;
    if (!notes_) return;
    // The connection holds real values, while CommSettingsText takes a packed word, so they are
    // turned back into list indexes first. Eight data bits, even parity and one stop bit become 1,
    // 1 and 0, which reads as 8E1.
    CommSettings used;
    used.address = connection.address;
    used.dataBitsIndex = connection.line.dataBits == 8 ? 1 : 0;
    used.baudIndex = connection.baudIndex;
    used.parityIndex =
        connection.line.parity == Parity::None ? 0 : (connection.line.parity == Parity::Even ? 1 : 2);
    used.protocolIndex = connection.ascii ? 0 : 1;
    used.stopBitsIndex = connection.line.stopBits == 2 ? 1 : 0;
    notes_->Tell(QCoreApplication::translate("CommSettings",
                                             "通讯列的改动在下次连接时才生效; 目前的连接仍用 COM%1, %2")
                     .arg(connection.line.portNumber)
                     .arg(CommSettingsText(PackCommSettingsWord(used))));
}

// The file could not take the word the controller now holds: at the next start the link bar would
// show the settings the file keeps.
QString TMZQ1::NotUpdated(const QString& error) {
    // The bare reason goes to the main window at once; the full sentence is only returned, so the
    // caller must pass it on.
    main_.SetText("ErrMessage", error);
    return QCoreApplication::translate("CommSettings",
                                       "通讯设定档未能更新 (%1); 下次启动时通讯列的设定未必是控制器所用的")
        .arg(error);
}

}  // namespace krv

namespace krv {

namespace {

// Covers what the groups have in common; the selection and any click handler are set by the caller
// on the result.
ControlSpec Radio(const char* name, int x, int y, int w, int h, const QString& caption,
                  const QStringList& items, int columns) {
    ControlSpec design;
    design.name = QString::fromLatin1(name);
    design.kind = ControlKind::RadioGroup;
    design.x = x;
    design.y = y;
    design.w = w;
    design.h = h;
    design.text = caption;
    design.items = items;
    design.columns = columns;
    return design;
}

}  // namespace

FormSpec MzqFormSpec() {
    FormSpec design;
    design.name = QString::fromLatin1(TMZQ1::kFormName);
    design.kind = FormKind::Dialog;
    // Leaves 8 pixels on either side of the 300-pixel groups. The OK button ends at 230 + 25 =
    // 255, 7 above the bottom edge.
    design.clientWidth = 316;
    design.clientHeight = 262;
    design.caption = Texts().caption;
    design.alwaysOnTop = true;
    design.onShow = QStringLiteral("FormShow");
    return design;
}

std::vector<ControlSpec> MzqControls() {
    const MzqTexts t = Texts();
    // Start with the defaults the controller leaves the factory with; the settings file overrides them.
    const CommSettings defaults;
    std::vector<ControlSpec> controls{
        Radio("ComBaudRate", 8, 6, 300, 78, t.baudRate, t.baudItems, 3),
        Radio("ComParity", 8, 88, 300, 42, t.parity, t.parityItems, 3),
        Radio("ComBitLen", 8, 134, 148, 42, t.bitLen, t.bitLenItems, 2),
        Radio("ComStopBit", 160, 134, 148, 42, t.stopBit, t.stopBitItems, 2),
    };
    // The numbers follow the order of the list above; a group inserted there shifts them.
    controls[0].selected = defaults.baudIndex;
    controls[1].selected = defaults.parityIndex;
    controls[2].selected = defaults.dataBitsIndex;
    controls[3].selected = defaults.stopBitsIndex;

    ControlSpec ok;
    ok.name = QStringLiteral("OKBt1");
    ok.kind = ControlKind::Button;
    ok.x = 120;
    ok.y = 230;
    ok.w = 75;
    ok.h = 25;
    ok.text = t.ok;
    ok.onClick = QStringLiteral("OKBt1Click");
    controls.push_back(ok);

    ControlSpec protocol = Radio("ModBus", 8, 180, 148, 42, t.protocol, t.protocolItems, 2);
    protocol.selected = defaults.protocolIndex;
    protocol.onClick = QStringLiteral("ModBusClick");
    controls.push_back(protocol);

    ControlSpec addrPanel;
    addrPanel.name = QStringLiteral("ComAddrPL");
    addrPanel.kind = ControlKind::Panel;
    addrPanel.x = 160;
    addrPanel.y = 186;
    addrPanel.w = 148;
    addrPanel.h = 36;
    addrPanel.text = t.address;
    addrPanel.bold = true;
    addrPanel.align = TextAlign::Left;
    controls.push_back(addrPanel);

    ControlSpec addr;
    addr.name = QStringLiteral("ComAddr");
    addr.kind = ControlKind::SpinEdit;
    addr.parent = addrPanel.name;
    // Counted from the panel's corner: 82 + 58 leaves 8 of its 148 pixels on the right, and 7 + 22
    // leaves 7 of its 36 below.
    addr.x = 82;
    addr.y = 7;
    addr.w = 58;
    addr.h = 22;
    // Modbus keeps address 0 for broadcasts, which no slave answers, so the range starts at 1.
    addr.minValue = 1;
    addr.maxValue = kMaxSlaveAddress;
    addr.maxDigits = 3;
    addr.text = QString::number(defaults.address);
    controls.push_back(addr);
    return controls;
}

}  // namespace krv
