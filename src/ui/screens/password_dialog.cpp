/*
 * Runs the password dialog: sends level and code pairs to the controller, and opens, closes or
 * relabels itself according to what the controller reports. Enter in a field leads through
 * ParseNumericEntry to QueuePair, which only queues the write. The answer comes back through
 * DecodePasswordStep, which fills the model before Paint and RefreshPasswordDialog read it. The
 * flag bUnlockSent links an unlock attempt to the first reading that can judge it. The form and
 * control descriptions at the end carry the names by which the handlers are bound and the fields
 * addressed.
 */
#include "ui/screens/password_dialog.h"

#include <QCoreApplication>

#include "model/numeric_entry.h"
#include "model/password_decoder.h"
#include "model/register_map.h"
#include "ui/screens/main_window_texts.h"

namespace krv {

namespace {

constexpr int kEnter = 13;
const QString kCaption = QStringLiteral("krvset");

// Every text of the dialog, set again each time it is shown.
struct SecretTexts {
    const char* caption;
    const char* changePassword;
    const char* resetPassword;
    const char* confirmPassword;  // the trailing blank is part of the label
    const char* close;
    const char* levelPrefix;
    const char* hiddenCode;
};

// Filled by position, so the entries must keep the order of the SecretTexts members.
// QT_TRANSLATE_NOOP only marks a string for translation; Text looks it up when it is used.
constexpr SecretTexts kTexts{
    QT_TRANSLATE_NOOP("Password", "密码设定"),
    QT_TRANSLATE_NOOP("Password", "变更密码"),
    QT_TRANSLATE_NOOP("Password", "重新设定密码"),
    QT_TRANSLATE_NOOP("Password", "确认密码 "),
    QT_TRANSLATE_NOOP("Password", "离开"),
    QT_TRANSLATE_NOOP("Password", "密码_"),
    "****",
};

// The entry is masked: the digits typed are the password and are not repeated in clear in a message.
QString MaskedDigits(QString text) {
    // The parameter is a copy, so the caller's text keeps its digits. Other characters stay
    // readable: "12a4" becomes "##a#", which still shows the operator the stray letter.
    for (QChar& c : text)
        if (c.isDigit()) c = QLatin1Char('#');
    return text;
}

// The context has to be the "Password" used in the table above, or the lookup finds no translation
// and returns the source text.
QString Text(const char* utf8) {
    return QCoreApplication::translate("Password", utf8);
}

// State of the change-password entry as the controller reports it at 0x4641.
enum ChangeState { kAskConfirmation = 2, kChangeAccepted = 3, kResetRequired = 4 };

}  // namespace

TSECRET::TSECRET(AppState& state, WindowFields& dialog, WindowFields& mainWindow, OperatorPrompts& prompts)
    : state_(state), dialog_(dialog), main_(mainWindow), prompts_(prompts) {}

// The names must match those set in SecretFormSpec and SecretControls. Secret_Code1KeyPress serves
// all eight code fields, and ChangeSecretKeyPress serves both ChangeSecret and CheckSecret.
void TSECRET::Bind(FormEvents& events) {
    events.Bind("FormShow", [this](const ControlEvent&) { FormShow(); });
    events.Bind("Secret_Code1KeyPress", [this](const ControlEvent& e) { Secret_Code1KeyPress(e); });
    events.Bind("ChangeSecretKeyPress", [this](const ControlEvent& e) { ChangeSecretKeyPress(e); });
    events.Bind("CloseBtClick", [this](const ControlEvent&) { CloseBtClick(); });
}

// Brings the dialog back to its first stage: both entries empty and the confirmation hidden until
// the controller asks for it. Digits left from an earlier opening are cleared here.
void TSECRET::FormShow() {
    dialog_.SetVisible("CheckSecretLb", false);
    dialog_.SetVisible("CheckSecret", false);
    dialog_.SetText("ChangeSecretLb", Text(kTexts.changePassword));
    dialog_.SetText("ChangeSecret", QString());
    dialog_.SetText("CheckSecret", QString());
    dialog_.SetFocus("ChangeSecret");
    dialog_.SetText(kFormName, Text(kTexts.caption));
    dialog_.SetText("CheckSecretLb", Text(kTexts.confirmPassword));
    dialog_.SetText("CloseBt", Text(kTexts.close));
    for (int n = 1; n <= 8; ++n)
        dialog_.SetText(QStringLiteral("Secret%1Lb").arg(n), Text(kTexts.levelPrefix) + QString::number(n));
}

// Level and code go out in one request that starts at the level register, so the code register has
// to be the next one; the assertion stops the build if the register map changes that.
void TSECRET::QueuePair(int level, int code) {
    static_assert(reg::kPasswordCode == reg::kPasswordLevelSelect + 1,
                  "a password pair writes two neighbours");
    state_.writes.QueueWrite(WriteRequest::PasswordPair(
        reg::kPasswordLevelSelect, static_cast<uint16_t>(level), static_cast<uint16_t>(code)));
}

void TSECRET::Secret_Code1KeyPress(const ControlEvent& e) {
    if (e.key != kEnter) return;
    const QString text = dialog_.Text(e.sender);
    bool conversionFailed = false;
    // Two kinds of bad input are told apart: text that is no integer brings a message, while a
    // rejected entry is dropped silently.
    const int v = ParseNumericEntry(text, 0, false, &conversionFailed);
    if (conversionFailed) {
        prompts_.Message(InvalidIntegerMessage(text), kCaption);
        return;
    }
    // A field showing "****" (code 0) gives a rejected entry.
    if (v == kRejectEntry) return;
    // The tag is the field's row counted from 0, so Secret_Code3 sends level 2.
    QueuePair(e.tag, v);
}

// Reads the field that raised the event, so a new password and its confirmation take the same
// path. An entry of 51234 is sent as level 5 with code 1234, and 1234 as level 0 with code 1234.
// What the dialog asks next depends on the change state the controller reports.
void TSECRET::ChangeSecretKeyPress(const ControlEvent& e) {
    if (e.key != kEnter) return;
    const QString text = dialog_.Text(e.sender);
    bool conversionFailed = false;
    const int a = ParseNumericEntry(text, 0, true, &conversionFailed);
    if (conversionFailed) {
        prompts_.Message(InvalidIntegerMessage(MaskedDigits(text)), kCaption);
        return;
    }
    if (a == kRejectEntry) return;
    // A digit before the four of the code names the level; without one level 0 is sent.
    QueuePair(a / 10000, a % 10000);
}

// Hiding is enough: the next time the dialog becomes visible FormShow resets its fields.
void TSECRET::CloseBtClick() {
    dialog_.SetVisible(kFormName, false);
}

void TSECRET::DecodePasswordStep() {
    const PollBlock& block = PollBlockAt(state_.poll.iScanStep, {});
    // Steps of other decoders are left alone, so neither model nor dialog changes for them.
    if (block.decoder != BlockDecoder::Password) return;
    DecodePasswordBlock(block, state_);
    Paint(block);
}

void TSECRET::Paint(const PollBlock& block) {
    switch (block.id) {
        case BlockId::PasswordCode:
            RefreshPasswordDialog(BlockId::PasswordCode);
            break;
        case BlockId::UnlockPassword: {
            const int unlocked = state_.model.password.unlocked.value;
            // The first reading after an unlock pair went through tells the operator a wrong password.
            if (state_.password.bUnlockSent && !state_.writes.Holds(WriteKind::PasswordPair)) {
                // Cleared whatever the result, so one attempt gives at most one message.
                state_.password.bUnlockSent = false;
                if (unlocked == 0) notes_->Tell(MainText(QStringLiteral("UnlockWrong")));
            }
            // Open: shown (its FormShow runs only when it becomes visible) or brought to the front.
            if (unlocked == 1) {
                dialog_.SetVisible(kFormName, true);
            } else if (unlocked == 0) {
                // Locked: the dialog closes and the main window shows SecretSetupBt in place of
                // LockPassword. A value other than 0 or 1 leaves both windows as they are.
                dialog_.SetVisible(kFormName, false);
                main_.SetVisible("SecretSetupBt", true);
                main_.SetVisible("LockPassword", false);
            }
            break;
        }
        case BlockId::LevelCodes:
            RefreshPasswordDialog(BlockId::LevelCodes);
            break;
        default:
            break;
    }
}

void TSECRET::RefreshPasswordDialog(BlockId block) {
    if (block == BlockId::PasswordCode) {
        // A state without a case here leaves the dialog as it stands.
        switch (state_.model.password.changeState.value) {
            case kAskConfirmation:
                // ChangeSecret keeps its text in this state; only the confirmation field starts
                // empty.
                dialog_.SetText("ChangeSecretLb", Text(kTexts.changePassword));
                dialog_.SetText("CheckSecret", QString());
                dialog_.SetVisible("CheckSecretLb", true);
                dialog_.SetVisible("CheckSecret", true);
                break;
            case kChangeAccepted:
                dialog_.SetText("ChangeSecretLb", Text(kTexts.changePassword));
                dialog_.SetVisible("CheckSecretLb", false);
                dialog_.SetVisible("CheckSecret", false);
                break;
            case kResetRequired:
                // The operator has to start over, so the first entry is emptied and the
                // confirmation is taken away again.
                dialog_.SetText("ChangeSecretLb", Text(kTexts.resetPassword));
                dialog_.SetText("ChangeSecret", QString());
                dialog_.SetVisible("CheckSecretLb", false);
                dialog_.SetVisible("CheckSecret", false);
                break;
            default:
                break;
        }
    } else if (block == BlockId::LevelCodes) {
        for (int n = 1; n <= 8; ++n) {
            const QString code =
                FormatRegValue(state_.model.password.levelCodes[static_cast<size_t>(n - 1)].value, 0);
            // The array counts from 0 and the fields from 1: Secret_Code3 shows levelCodes[2]. A
            // code of 0 appears as "****", any other as its number.
            dialog_.SetText(QStringLiteral("Secret_Code%1").arg(n),
                            code == "0" ? Text(kTexts.hiddenCode) : code);
        }
    }
}

}  // namespace krv

namespace krv {

namespace {

// Size, tag and handlers keep the defaults of ControlSpec.
ControlSpec Label(const QString& name, int x, int y, const QString& text) {
    ControlSpec design;
    design.name = name;
    design.kind = ControlKind::Label;
    design.x = x;
    design.y = y;
    design.text = text;
    design.bold = true;
    return design;
}

ControlSpec Edit(const QString& name, int x, int y, int w, int tag, const QString& text) {
    ControlSpec design;
    design.name = name;
    design.kind = ControlKind::Edit;
    design.x = x;
    design.y = y;
    design.w = w;
    design.h = 21;
    design.tag = tag;
    design.text = text;
    return design;
}

}  // namespace

// Caption and control texts are translated when the specs are built, and FormShow sets them again
// at each opening.
FormSpec SecretFormSpec() {
    FormSpec design;
    design.name = QString::fromLatin1(TSECRET::kFormName);
    design.kind = FormKind::Dialog;
    design.clientWidth = 354;
    design.clientHeight = 357;
    design.caption = Text(kTexts.caption);
    design.onShow = QStringLiteral("FormShow");
    return design;
}

std::vector<ControlSpec> SecretControls() {
    std::vector<ControlSpec> controls;
    for (int n = 1; n <= 8; ++n) {
        // Rows are 40 apart: the first is at 24 and the eighth at 304, which with a height of 21
        // ends at 325, inside the client height of 357. Labels sit 3 lower than their fields.
        const int y = 24 + 40 * (n - 1);
        controls.push_back(Label(QStringLiteral("Secret%1Lb").arg(n), 3, y + 3,
                                 Text(kTexts.levelPrefix) + QString::number(n)));
        // Read-only: the codes change only through the controller, but Enter still rewrites one.
        ControlSpec code =
            Edit(QStringLiteral("Secret_Code%1").arg(n), 60, y, 81, n - 1, QStringLiteral("0"));
        code.readOnly = true;
        code.onKeyPress = QStringLiteral("Secret_Code1KeyPress");
        controls.push_back(code);
    }
    controls.push_back(Label(QStringLiteral("ChangeSecretLb"), 178, 27, Text(kTexts.changePassword)));
    // Stands level with the first code row, and CheckSecret at 64 with the second. Their tag of 0
    // plays no part, because ChangeSecretKeyPress takes the level from the digits.
    ControlSpec change = Edit(QStringLiteral("ChangeSecret"), 256, 24, 90, 0, QString());
    change.masked = true;
    change.onKeyPress = QStringLiteral("ChangeSecretKeyPress");
    controls.push_back(change);
    // FormShow hides this label and its field at each opening; the state kAskConfirmation shows
    // them.
    controls.push_back(Label(QStringLiteral("CheckSecretLb"), 178, 67, Text(kTexts.confirmPassword)));
    ControlSpec check = Edit(QStringLiteral("CheckSecret"), 256, 64, 90, 0, QString());
    check.masked = true;
    check.onKeyPress = QStringLiteral("ChangeSecretKeyPress");
    controls.push_back(check);

    ControlSpec close;
    close.name = QStringLiteral("CloseBt");
    close.kind = ControlKind::Button;
    close.x = 248;
    close.y = 302;
    close.w = 75;
    close.h = 25;
    close.text = Text(kTexts.close);
    close.onClick = QStringLiteral("CloseBtClick");
    controls.push_back(close);
    return controls;
}

}  // namespace krv
