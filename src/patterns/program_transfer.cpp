#include "patterns/program_transfer.h"

#include <QCoreApplication>

#include <algorithm>

#include "model/pattern_decoder.h"
#include "model/pattern_words.h"
#include "patterns/pattern_grid.h"
#include "patterns/pattern_texts.h"

namespace krv {

ProgramTransfer::ProgramTransfer(AppState& state, WindowFields& prog, OperatorPrompts& prompts)
    : state_(state), prog_(prog), prompts_(prompts) {}

void ProgramTransfer::Bind(FormEvents& events) {
    events.Bind(QStringLiteral("ReadSBtClick"), [this](const ControlEvent&) { ReadSBtClick(); });
    events.Bind(QStringLiteral("WrBtClick"), [this](const ControlEvent&) { WrBtClick(); });
}

// Without a connection nothing would come or go: the editor says so instead of a transfer that never
// moves.
bool ProgramTransfer::Connected() {
    if (state_.link.bConnected) return true;
    prog_.SetVisible(prog::kBar, false);
    prog_.SetText(prog::kLabel, QCoreApplication::translate("Patterns", "通讯未连接"));
    prog_.SetVisible(prog::kLabel, true);
    notes_->Tell(QCoreApplication::translate("Patterns", "程序规划设定: 通讯未连接, 请先按 \"通讯连接\""));
    return false;
}

void ProgramTransfer::ReadSBtClick() {
    if (!Connected()) return;
    state_.patterns.ReadBlocksSeen.fill(false);
    state_.poll.bProgramRead = true;
    state_.poll.bProgramReadStart = true;
    reading_ = true;
    seenAtPassEnd_ = 0;
    fruitlessPasses_ = 0;
    for (const char* button : {"SaveFBt", "ReadFBt", "WrBt"})
        prog_.SetEnabled(QString::fromLatin1(button), false);
    prog::ShowTransfer(prog_, QCoreApplication::translate("Patterns", "读中"));
}

QString ProgramTransfer::RangeText(const CellRange& range) {
    if (range.setValue)
        return prog::SetValueText(range.lo) + QStringLiteral(" .. ") + prog::SetValueText(range.hi);
    if (range.time) return prog::TimeText(range.lo) + QStringLiteral(" .. ") + prog::TimeText(range.hi);
    return QStringLiteral("%1 .. %2").arg(range.lo).arg(range.hi);
}

QString ProgramTransfer::UploadPositionName(int pos) {
    if (pos < 8) return prog::PatternHead(pos) + QLatin1Char(' ') + prog::RowLabel(prog::kRowMaxStep);
    if (pos < 16) return prog::PatternHead(pos - 8) + QLatin1Char(' ') + prog::RowLabel(prog::kRowExecCount);
    if (pos < 24) return prog::PatternHead(pos - 16) + QLatin1Char(' ') + prog::RowLabel(prog::kRowLink);
    const int k = pos - 24;
    const int p = k / 16;
    const int s = (k % 16) / 2;
    const int row = k % 2 == 0 ? prog::SetValueRow(s) : prog::TimeRow(s);
    return prog::PatternHead(p) + QLatin1Char(' ') + prog::RowLabel(row);
}

QString ProgramTransfer::ReadBlockName(int step) {
    if (step == kFirstStep) return prog::RowLabel(prog::kRowMaxStep);
    if (step == kFirstStep + 1) return prog::RowLabel(prog::kRowExecCount);
    if (step == kFirstStep + 2) return prog::RowLabel(prog::kRowLink);
    const int k = step - kFirstStep - 3;
    return prog::PatternHead(k % 8) + QLatin1Char(' ') +
           (k < 8 ? QCoreApplication::translate("Patterns", "目标设定")
                  : QCoreApplication::translate("Patterns", "设定时间"));
}

void ProgramTransfer::WrBtClick() {
    // Every cell is checked before the first word: a value the controller refuses part-way would
    // leave it with a mix of the new set and the old.
    const CellRange range = EditorRangeError(state_.patterns);
    if (!range.ok) {
        prompts_.Message(QCoreApplication::translate("Patterns", "%1 的数值超出范围 (%2), 不能写入控制器 !")
                             .arg(UploadPositionName(range.pos), RangeText(range)),
                         prog::InfoCaption());
        return;
    }
    if (!Connected()) return;
    const auto words = TakeUploadWords(state_.patterns);
    state_.writes.QueueWrite(WriteRequest::Upload(UploadRegister(0), {words.begin(), words.end()}));
    // Nothing may change the set on screen while it goes out: it would no longer be what was sent.
    for (const char* button : {"ReadSBt", "ReadFBt", "WrBt", "EditPBt", "POKBt"})
        prog_.SetEnabled(QString::fromLatin1(button), false);
    prog::ShowTransfer(prog_, QCoreApplication::translate("Patterns", "写中"));
}

int ProgramTransfer::BlocksSeen() const {
    const auto& seen = state_.patterns.ReadBlocksSeen;
    return static_cast<int>(std::count(seen.begin(), seen.end(), true));
}

void ProgramTransfer::DecodeProgReply(int step) {
    // Pattern blocks come in only for a read the operator asked for; a stray one would change the
    // tables behind the grid's back.
    if (step < kFirstStep || step > kLastStep || !state_.poll.bProgramRead) return;
    const PollBlock& block = PollBlockAt(step, {});
    if (!DecodePatternBlock(block, state_)) return;
    // A read the editor did not ask for (a controller backup) leaves the editor's tables alone: it
    // ends at its last block like the editor's own.
    if (!reading_) {
        if (step == kLastStep) state_.poll.bProgramRead = false;
        return;
    }
    // The block is kept aside as the model now holds it. The editor's tables are what upload, save, the
    // editor group and both curves work from, so they take the read only once it is whole, together
    // with the grid: a read that does not finish leaves them as the grid shows them.
    const PatternValues& model = state_.model.patterns;
    const auto pattern = static_cast<size_t>(block.index);
    switch (block.id) {
        case BlockId::ProgMaxSteps:
            read_.ProgMaxStep = model.maxSteps.value;
            break;
        case BlockId::ProgExecCounts:
            read_.ProgExecCount = model.execCounts.value;
            break;
        case BlockId::ProgLinks:
            read_.ProgLink = model.links.value;
            break;
        case BlockId::ProgSetValues:
            read_.ProgSV[pattern] = model.setValues[pattern].value;
            break;
        default:
            read_.ProgTime[pattern] = model.times[pattern].value;
            break;
    }
    PatternState& ps = state_.patterns;
    ps.ReadBlocksSeen[step - kFirstStep] = true;
    const int seen = BlocksSeen();
    prog_.SetBarPosition(prog::kBar, seen * 100 / kBlocks);
    if (seen == kBlocks) {
        state_.poll.bProgramRead = false;
        reading_ = false;
        ps.ProgMaxStep = read_.ProgMaxStep;
        ps.ProgExecCount = read_.ProgExecCount;
        ps.ProgLink = read_.ProgLink;
        ps.ProgSV = read_.ProgSV;
        ps.ProgTime = read_.ProgTime;
        prog::FillProgTable(ps, prog_);
        if (drawCurve_) drawCurve_();
    }
}

void ProgramTransfer::ProgramBlockRefused(int step) {
    if (!reading_ || step < kFirstStep || step > kLastStep) return;
    EndUnfinishedRead(
        QCoreApplication::translate("Patterns", "读取设定失败 ! 控制器拒绝: %1").arg(ReadBlockName(step)));
}

void ProgramTransfer::ProgramPassEnded() {
    if (!reading_) return;
    // A pass that brings any missing block counts as progress: a noisy line gets its blocks in the end.
    const int seen = BlocksSeen();
    if (seen > seenAtPassEnd_) {
        seenAtPassEnd_ = seen;
        fruitlessPasses_ = 0;
        return;
    }
    if (++fruitlessPasses_ < kFruitlessPasses) return;
    QStringList missing;
    for (int i = 0; i < kBlocks; ++i)
        if (!state_.patterns.ReadBlocksSeen[static_cast<size_t>(i)]) missing << ReadBlockName(kFirstStep + i);
    EndUnfinishedRead(QCoreApplication::translate("Patterns", "读取设定失败 ! 未读到: %1")
                          .arg(missing.join(QStringLiteral(", "))));
}

// The read ends without its blocks: the tables keep the set the grid shows, and the schedule leaves the
// pattern steps out of its passes again.
void ProgramTransfer::EndUnfinishedRead(const QString& told) {
    reading_ = false;
    state_.poll.bProgramRead = false;
    state_.poll.bProgramReadStart = false;
    state_.patterns.ReadBlocksSeen.fill(false);
    prog::ReturnToIdle(state_.patterns, prog_);
    prompts_.Message(told, prog::InfoCaption());
}

void ProgramTransfer::UploadProgress(int percent) {
    prog_.SetBarPosition(prog::kBar, std::clamp(percent, 0, 100));
}

void ProgramTransfer::UploadEnded(UploadEnd how) {
    prog::ReturnToIdle(state_.patterns, prog_);
    prog_.SetEnabled(QStringLiteral("POKBt"), true);
    // An upload cut off after its first word (the connection ended under it) left the controller with
    // a mixed set, as a refused or failed one does; one that never started leaves it as it was.
    const bool cutOff = how == UploadEnd::Dropped && state_.writes.UploadWordsSent() > 0;
    if (how == UploadEnd::Refused || how == UploadEnd::Failed || cutOff)
        prompts_.Message(QCoreApplication::translate("Patterns", "写入设定失败 !"), prog::InfoCaption());
}

void ProgramTransfer::ConnectionStarting() {
    // A read cut off: the editor goes on with the set it showed, which may not be the controller's.
    if (reading_) EndUnfinishedRead(QCoreApplication::translate("Patterns", "读取设定失败 !"));
}

}  // namespace krv
