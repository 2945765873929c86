#include "patterns/pattern_editor.h"

#include <QCoreApplication>

#include <algorithm>

#include "model/register_map.h"
#include "patterns/cell_entry.h"
#include "patterns/pattern_grid.h"
#include "patterns/pattern_texts.h"

namespace krv {

namespace {

const QString kEditBox = QStringLiteral("EditBox");
const QString kStepLinkLb = QStringLiteral("StepLinkLb");
const QString kMaxStep = QStringLiteral("MaxStep");
const QString kSPEdit = QStringLiteral("SPEdit");
const QString kStepLink = QStringLiteral("StepLink");
const QString kTimeHour = QStringLiteral("TimeHour");
const QString kTimeMin = QStringLiteral("TimeMin");
const QString kPOKBt = QStringLiteral("POKBt");
const QString kChooseChannel = QStringLiteral("ChooseChannel");
const QString kProgStart = QStringLiteral("ProgStart");
const QString kProgStartStep = QStringLiteral("ProgStartStep");
const QString kStartPLB = QStringLiteral("StartPLB");
const QString kStartStepLb = QStringLiteral("StartStepLb");

constexpr int kEnter = 13;

// Fixed texts of the dialog, set each time it is shown. The transfer label is not one: it says which
// transfer runs, also when the dialog is opened again meanwhile, and each transfer sets it.
struct FixedText {
    const char* name;
    const char* text;
};
constexpr FixedText kFixedTexts[] = {
    {"ReadSBt", QT_TRANSLATE_NOOP("Patterns", "读取设定")},
    {"ReadFBt", QT_TRANSLATE_NOOP("Patterns", "读取档案")},
    {"SaveFBt", QT_TRANSLATE_NOOP("Patterns", "储存档案")},
    {"WrBt", QT_TRANSLATE_NOOP("Patterns", "写入设定")},
    {"EditPBt", QT_TRANSLATE_NOOP("Patterns", "编辑设定")},
    {"RetBt", QT_TRANSLATE_NOOP("Patterns", "退出")},
    {"EditBox", QT_TRANSLATE_NOOP("Patterns", "编辑内容")},
    {"StepLinkLb", QT_TRANSLATE_NOOP("Patterns", "程序")},
    {"TimeHourLB", QT_TRANSLATE_NOOP("Patterns", "时")},
    {"TimeMinLb", QT_TRANSLATE_NOOP("Patterns", "分钟")},
    {"POKBt", QT_TRANSLATE_NOOP("Patterns", "确认")},
    {"ChooseChannelLB", QT_TRANSLATE_NOOP("Patterns", "选择通道")},
    {"StartPLB", QT_TRANSLATE_NOOP("Patterns", "开始程序")},
    {"StartStepLb", QT_TRANSLATE_NOOP("Patterns", "开始步骤")},
};

}  // namespace

TProg::TProg(AppState& state, WindowFields& prog, OperatorPrompts& prompts,
             std::function<void(const QImage&)> showCurve)
    : state_(state), prog_(prog), prompts_(prompts), showCurve_(std::move(showCurve)) {}

void TProg::Bind(FormEvents& events) {
    events.Bind(QStringLiteral("FormShow"), [this](const ControlEvent&) { FormShow(); });
    events.Bind(QStringLiteral("ProgTableClick"), [this](const ControlEvent& e) { ProgTableClick(e); });
    events.Bind(QStringLiteral("EditPBtClick"), [this](const ControlEvent&) { EditPBtClick(); });
    events.Bind(QStringLiteral("POKBtClick"), [this](const ControlEvent&) { POKBtClick(); });
    events.Bind(QStringLiteral("TimeHourKeyPress"), [this](const ControlEvent& e) { TimeHourKeyPress(e); });
    events.Bind(QStringLiteral("SPEditKeyPress"), [this](const ControlEvent& e) {
        if (e.key == kEnter) POKBtClick();
    });
    events.Bind(QStringLiteral("TimeMinChange"), [this](const ControlEvent&) { TimeMinChange(); });
    events.Bind(QStringLiteral("ProgStartChange"), [this](const ControlEvent& e) { ProgStartChange(e); });
    events.Bind(QStringLiteral("RetBtClick"), [this](const ControlEvent&) { RetBtClick(); });
}

void TProg::FormShow() {
    prog_.SetText(QString::fromLatin1(kFormName), QCoreApplication::translate("Patterns", "程序规划设定)"));
    for (const auto& fixed : kFixedTexts)
        prog_.SetText(QString::fromLatin1(fixed.name), QCoreApplication::translate("Patterns", fixed.text));
    prog_.SetItems(kStepLink, prog::StepLinkItems());
    prog_.SetItems(kChooseChannel, prog::ChannelItems());
    prog_.SetItems(kProgStart, prog::StartPatternItems());
    prog_.SetItems(kProgStartStep, prog::StartStepItems());
    prog::WriteGridLabels(prog_);
    prog_.SetVisible(kEditBox, false);
    editBoxShown_ = false;
    state_.patterns.iCurveWidth = 560;
    state_.patterns.iCurveHeight = 95;
    // The start lists were just emptied; the parameter block's next whole read chooses the channel's
    // start pattern and step again (and draws the curve), as after a channel choice.
    state_.poll.bParamsFromStart = true;
}

void TProg::ProgTableClick(const ControlEvent& event) {
    // The fixed row and column hold labels only.
    if (event.col >= 1 && event.col < prog::kGridColumns && event.row >= 1 && event.row < prog::kGridRows) {
        currentCol_ = event.col;
        currentRow_ = event.row;
    }
    SelectCell();
}

void TProg::EditPBtClick() {
    prog_.SetVisible(kEditBox, true);
    editBoxShown_ = true;
    SelectCell();
    LoadCellEditor();
    DrawCurve();
}

void TProg::SelectCell() {
    PatternState& ps = state_.patterns;
    ps.iSelCol = currentCol_;
    ps.iSelRow = currentRow_;
    const int row = ps.iSelRow;
    const bool timeRow = prog::IsTimeRow(row);
    const bool spRow = prog::IsSetValueRow(row) || row == prog::kRowExecCount;

    prog_.SetVisible(kMaxStep, row == prog::kRowMaxStep);
    prog_.SetVisible(kSPEdit, spRow);
    prog_.SetVisible(kStepLink, row == prog::kRowLink);
    for (const char* name : {"TimeHour", "TimeHourLB", "TimeMin", "TimeMinLb"})
        prog_.SetVisible(QString::fromLatin1(name), timeRow);

    QString focus = kPOKBt;
    if (row == prog::kRowMaxStep) {
        prog_.SetText(kStepLinkLb, prog::RowLabel(row));
        focus = kMaxStep;
    } else if (row == prog::kRowExecCount) {
        prog_.SetText(kStepLinkLb, prog::RowLabel(row));
        focus = kSPEdit;
    } else if (row == prog::kRowLink) {
        prog_.SetText(kStepLinkLb, prog::RowLabel(row));
        focus = kStepLink;
    } else if (prog::IsSetValueRow(row)) {
        prog_.SetText(kStepLinkLb, QCoreApplication::translate("Patterns", "目标设定"));
        focus = kSPEdit;
    }
    prog_.SetVisible(kStepLinkLb, !timeRow);

    if (editBoxShown_) {
        prog_.SetFocus(focus);
        LoadCellEditor();
    }
}

void TProg::LoadCellEditor() {
    const PatternState& ps = state_.patterns;
    const int col = ps.iSelCol;
    const int row = ps.iSelRow;
    if (col < 1 || col >= prog::kGridColumns) return;
    const int p = col - 1;
    if (row == prog::kRowMaxStep) {
        prog_.SelectEntry(kMaxStep, ps.ProgMaxStep[p]);
    } else if (row == prog::kRowExecCount) {
        prog_.SetText(kSPEdit, QString::number(ps.ProgExecCount[p]));
    } else if (row == prog::kRowLink) {
        prog_.SelectEntry(kStepLink, ps.ProgLink[p]);
    } else if (prog::IsTimeRow(row)) {
        const int t = ps.ProgTime[p][prog::StepOfRow(row)];
        // A time the hour list has no entry for (more than 15 hours) leaves none chosen.
        loadingEditor_ = true;
        prog_.SelectEntry(kTimeHour, t / 60);
        prog_.SetSpinValue(kTimeMin, std::clamp(t % 60, 0, 59));
        loadingEditor_ = false;
    } else if (prog::IsSetValueRow(row)) {
        prog_.SetText(kSPEdit, prog_.CellText(prog::kGrid, col, row));
    }
}

void TProg::CommitCell() {
    // An upload sends the set as it stood when it began: an edit taken now would show a value the
    // controller never got. Enter and a change of the minutes commit as the confirm button does, so they
    // are turned away like it: the cell's value goes back into its editor, and the label says why.
    if (state_.writes.Holds(WriteKind::Upload)) {
        LoadCellEditor();
        prog_.SetText(prog::kLabel, QCoreApplication::translate("Patterns", "写中, 不能修改"));
        return;
    }
    PatternState& ps = state_.patterns;
    const int col = ps.iSelCol;
    const int row = ps.iSelRow;
    if (col >= 1 && col < prog::kGridColumns) {
        const int p = col - 1;
        if (row == prog::kRowMaxStep) {
            // With no entry chosen (a stored value the list has none for) the value stays.
            const int entry = prog_.SelectedIndex(kMaxStep);
            const QStringList items = prog::MaxStepItems();
            if (entry >= 0 && entry < items.size()) {
                ps.ProgMaxStep[p] = entry;
                prog_.SetCellText(prog::kGrid, col, row, items[entry]);
            }
        } else if (row == prog::kRowExecCount) {
            const std::optional<int> count = prog::ParseWholeNumber(prog_.Text(kSPEdit).trimmed());
            if (count) {
                ps.ProgExecCount[p] = std::min(*count, 99);
                prog_.SetCellText(prog::kGrid, col, row, QString::number(ps.ProgExecCount[p]));
            }
        } else if (row == prog::kRowLink) {
            const int entry = prog_.SelectedIndex(kStepLink);
            const QStringList items = prog::StepLinkItems();
            if (entry >= 0 && entry < items.size()) {
                ps.ProgLink[p] = entry;
                prog_.SetCellText(prog::kGrid, col, row, items[entry]);
            }
        } else if (prog::IsTimeRow(row)) {
            int& time = ps.ProgTime[p][prog::StepOfRow(row)];
            const int hourEntry = prog_.SelectedIndex(kTimeHour);
            const int hours = hourEntry >= 0 ? hourEntry : time / 60;
            time = hours * 60 + std::clamp(prog_.SpinValue(kTimeMin), 0, 59);
            prog_.SetCellText(prog::kGrid, col, row, prog::TimeText(time));
        } else if (prog::IsSetValueRow(row)) {
            CommitSetValue(p, prog::StepOfRow(row));
        }
    }
    DrawCurve();
}

void TProg::CommitSetValue(int pattern, int step) {
    const prog::SetValueEntry entry = prog::ParseSetValueEntry(prog_.Text(kSPEdit));
    switch (entry.kind) {
        case prog::SetValueEntry::Kind::Void:
            return;
        case prog::SetValueEntry::Kind::ConversionError:
            prompts_.Message(prog::ConversionErrorText(entry.badToken), prog::ErrorCaption());
            return;
        case prog::SetValueEntry::Kind::Ok:
            state_.patterns.ProgSV[pattern][step] = entry.value;
            prog_.SetCellText(prog::kGrid, pattern + 1, prog::SetValueRow(step), entry.shown);
            return;
    }
}

void TProg::TimeHourKeyPress(const ControlEvent& event) {
    if (event.key == kEnter) CommitCell();
}

void TProg::TimeMinChange() {
    if (loadingEditor_) return;
    CommitCell();
}

void TProg::ProgStartChange(const ControlEvent& event) {
    PatternState& ps = state_.patterns;
    switch (event.tag) {
        case 0: {
            const int entry = prog_.SelectedIndex(kChooseChannel);
            if (entry >= 0 && entry < kMaxChannels) ps.iProgChannel = entry;
            prog_.SetText(kStartPLB, QCoreApplication::translate("Patterns", "开始程序"));
            prog_.SetText(kStartStepLb, QCoreApplication::translate("Patterns", "开始步骤"));
            for (const QString& name : {kProgStart, kProgStartStep, kStartPLB, kStartStepLb})
                prog_.SetVisible(name, false);
            // The parameter block carries the start values; its next whole read shows the lists again.
            state_.poll.bParamsFromStart = true;
            return;
        }
        case 1:
        case 2: {
            const int entry = prog_.SelectedIndex(event.tag == 1 ? kProgStart : kProgStartStep);
            if (entry < 0) return;
            const uint16_t base = event.tag == 1 ? reg::kStartPattern : reg::kStartStep;
            state_.writes.QueueWrite(WriteRequest::Plain(static_cast<uint16_t>(base + ps.iProgChannel),
                                                         static_cast<uint16_t>(entry)));
            return;
        }
        default:
            return;
    }
}

void TProg::RetBtClick() {
    prog_.SetVisible(QString::fromLatin1(kFormName), false);
}

void TProg::FillProgTable() {
    prog::FillProgTable(state_.patterns, prog_);
}

void TProg::DrawCurve() {
    const int startPattern = prog_.SelectedIndex(kProgStart);
    const int startStep = prog_.SelectedIndex(kProgStartStep);
    if (!curve_.DrawCurve(state_.patterns, startPattern, startStep)) return;
    prog_.SetVisible(QStringLiteral("ProgCurve"), true);
    if (showCurve_) showCurve_(curve_.Image());
}

}  // namespace krv
