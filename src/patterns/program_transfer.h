// Reading the pattern set from the controller (19 blocks of 8 registers, poll steps 61..79) and
// writing it back (152 single-register writes). Neither talks to the port: the read raises the poll
// schedule's pattern steps, the upload takes over the write slot; this side starts them, decodes the
// read replies and shows their progress in the editor.
#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "link/schedule_hooks.h"
#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/pattern_words.h"
#include "model/poll_blocks.h"
#include "model/status_notes.h"
#include "model/window_fields.h"
#include "ui/forms/form_events.h"

namespace krv {

class ProgramTransfer {
public:
    static constexpr int kFirstStep = steps::kProgFirst;
    static constexpr int kLastStep = steps::kProgLast;
    static constexpr int kBlocks = kLastStep - kFirstStep + 1;

    ProgramTransfer(AppState& state, WindowFields& prog, OperatorPrompts& prompts);

    // Binds "ReadSBtClick" and "WrBtClick".
    void Bind(FormEvents& events);
    void SetNotes(StatusNotes* notes) { notes_ = notes ? notes : &silent_; }
    // Redraws the editor's profile curve; called once a read has rewritten the tables.
    void SetDrawCurve(std::function<void()> drawCurve) { drawCurve_ = std::move(drawCurve); }

    // Starts (or restarts) a read at step 61.
    void ReadSBtClick();
    // Starts (or restarts) an upload at position 0, unless a value cannot go out as one word: then the
    // operator is told which cell and nothing is queued.
    void WrBtClick();

    // A good read reply of a pattern step. The read ends, and the tables and the grid take it, only
    // once every one of the 19 blocks of this read has come in; until then the schedule keeps passing
    // through the pattern steps, so a missed block is read again (for as long as below).
    void DecodeProgReply(int step);

    // From the schedule while a read runs. A refused block ends the read at once; so do the passes
    // through the pattern steps once kFruitlessPasses of them in a row have brought none of the blocks
    // still missing (a block never answered). The tables stay as they were, the editor goes back to
    // idle and the operator is told which blocks were not read.
    static constexpr int kFruitlessPasses = 5;
    void ProgramBlockRefused(int step);
    void ProgramPassEnded();

    // From the schedule: upload progress 0..100 and how the upload ended.
    void UploadProgress(int percent);
    void UploadEnded(UploadEnd how);

    // A new connection clears a read that was asked for: the editor goes back to idle with the tables
    // as they were, and the operator is told that the read failed.
    void ConnectionStarting();

    // Where a value that does not fit a word sits, in the operator's terms ("程序 2 目标设定 3").
    static QString UploadPositionName(int pos);
    // The range of a cell as the editor shows values ("0 .. 99", "00:00 .. 15:59", "-3276.8 .. 3276.7").
    static QString RangeText(const CellRange& range);

    // What a read block holds, in the operator's terms ("程序 2 目标设定", "有效步骤").
    static QString ReadBlockName(int step);

private:
    int BlocksSeen() const;
    bool Connected();
    void EndUnfinishedRead(const QString& told);

    AppState& state_;
    WindowFields& prog_;
    OperatorPrompts& prompts_;
    bool reading_ = false;
    PatternState read_;  // the blocks of the running read, until it is whole
    int seenAtPassEnd_ = 0;
    int fruitlessPasses_ = 0;
    SilentNotes silent_;
    StatusNotes* notes_ = &silent_;
    std::function<void()> drawCurve_;
};

}  // namespace krv
