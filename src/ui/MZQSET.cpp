#include "ui/MZQSET.h"

#include <QStringList>
#include <utility>

namespace krv {

namespace {

// Every text of the dialog, set again each time it is shown.
struct MzqTexts {
    const char* caption;
    const char* baudRate;
    const char* parity;
    const char* bitLen;
    const char* stopBit;
    const char* ok;
    const char* protocol;
    const char* address;
    QStringList parityItems;
    QStringList bitLenItems;
    QStringList stopBitItems;
};

const MzqTexts& Texts() {
    static const MzqTexts texts{
        "通讯协议设定",
        "传输速率",
        "同步位元",
        "位元长度",
        "停止位元",
        "确认",
        "通讯格式",
        "通讯位址",
        {QStringLiteral("无同位"), QStringLiteral("偶同位(Even)"), QStringLiteral("奇同位(Odd)")},
        {QStringLiteral("7 同位"), QStringLiteral("8 同位")},
        {QStringLiteral("1 同位"), QStringLiteral("2 同位")},
    };
    return texts;
}

const QString kCaption = QStringLiteral("krvset");

}  // namespace

TMZQ1::TMZQ1(AppState& state, WindowFields& dialog, WindowFields& mainWindow, OperatorPrompts& prompts,
             CommSettingsFile file)
    : state_(state), dialog_(dialog), main_(mainWindow), prompts_(prompts), file_(std::move(file)) {}

void TMZQ1::Bind(FormEvents& events) {
    events.Bind("FormShow", [this](const ControlEvent&) { FormShow(); });
    events.Bind("ModBusClick", [this](const ControlEvent&) { ModBusClick(); });
    events.Bind("OKBt1Click", [this](const ControlEvent&) { OKBt1Click(); });
}

void TMZQ1::FormShow() {
    const MzqTexts& t = Texts();
    dialog_.SetFocus("OKBt1");
    // Refilling a list loses its selection: keep the choices across the refill.
    const int stopBit = dialog_.SelectedIndex("ComStopBit");
    const int bitLen = dialog_.SelectedIndex("ComBitLen");
    const int parity = dialog_.SelectedIndex("ComParity");
    dialog_.SetText(kFormName, QString::fromUtf8(t.caption));
    dialog_.SetText("ComBaudRate", QString::fromUtf8(t.baudRate));
    dialog_.SetText("ComParity", QString::fromUtf8(t.parity));
    dialog_.SetText("ComBitLen", QString::fromUtf8(t.bitLen));
    dialog_.SetText("ComStopBit", QString::fromUtf8(t.stopBit));
    dialog_.SetText("OKBt1", QString::fromUtf8(t.ok));
    dialog_.SetText("ModBus", QString::fromUtf8(t.protocol));
    dialog_.SetText("ComAddrPL", QString::fromUtf8(t.address));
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
    ApplyProtocolLock();
}

void TMZQ1::OKBt1Click() {
    const CommSettings fixed = FixFrameLength(Selected());
    const int word = PackCommSettingsWord(fixed);
    // While an earlier settings word still waits to be acknowledged, the file's word before that one
    // is what the controller holds.
    const int previousWord = state_.slot.bCommSetWrite ? state_.slot.iCommSetPrevWord : file_.CurrentWord();
    QString error;
    if (!file_.Write(word, &error)) {
        prompts_.Message(error, kCaption);
        return;
    }
    dialog_.SelectEntry("ComStopBit", fixed.stopBitsIndex);
    state_.slot.iCommSetPrevWord = previousWord;
    state_.slot.iCommSetWord = word;
    state_.slot.bCommSetWrite = true;
    dialog_.SetVisible(kFormName, false);
    state_.slot.bWritePending = true;
}

void TMZQ1::CopyCommSettings() {
    main_.SelectEntry("ComBaudrate", dialog_.SelectedIndex("ComBaudRate"));
    main_.SelectEntry("ComParity", dialog_.SelectedIndex("ComParity"));
    main_.SelectEntry("ComDataLen", dialog_.SelectedIndex("ComBitLen"));
    main_.SelectEntry("ComStopBit", dialog_.SelectedIndex("ComStopBit"));
    main_.SetSpinValue("ComAddr", dialog_.SpinValue("ComAddr"));
    main_.SetChecked("ComProtocol", dialog_.SelectedIndex("ModBus") != 1);
}

void TMZQ1::ReadSettingsFile() {
    const CommSettingsFileRead read = file_.Read();
    if (!read.diagnostic.isEmpty()) Diagnostic(read.diagnostic);
    Select(read.found ? UnpackCommSettingsWord(read.word) : CommSettings());
    CopyCommSettings();
}

void TMZQ1::FactoryRestoreReset() {
    QString error;
    if (!file_.Write(kDefaultCommSettingsWord, &error)) Diagnostic(error);
    Select(CommSettings());
    CopyCommSettings();
}

void TMZQ1::CommSettingsRefused(int previousWord) {
    QString error;
    const bool ok = previousWord < 0 ? file_.Remove(&error) : file_.Write(previousWord, &error);
    if (!ok) Diagnostic(error);
}

void TMZQ1::Diagnostic(const QString& text) {
    main_.SetText("ErrMessage", text);
}

}  // namespace krv
