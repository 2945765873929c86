// The pattern editor dialog Prog: the pattern set in a grid, one cell edited at a time in the editor
// group, the chosen channel's start pattern and start step, and the profile curve. Its transfer buttons
// belong to ProgramTransfer, its file buttons to ProgramFileCommands; all three work on the same form.
#pragma once

#include <QImage>
#include <functional>

#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/window_fields.h"
#include "patterns/profile_curve.h"
#include "ui/forms/form_events.h"

namespace krv {

class TProg {
public:
    static constexpr const char* kFormName = "Prog";

    // showCurve puts a freshly drawn curve into the ProgCurve image.
    TProg(AppState& state, WindowFields& prog, OperatorPrompts& prompts,
          std::function<void(const QImage&)> showCurve = {});

    // Binds the editor's handlers: FormShow, ProgTableClick, EditPBtClick, POKBtClick,
    // TimeHourKeyPress, TimeMinChange, ProgStartChange, RetBtClick.
    void Bind(FormEvents& events);

    void FormShow();
    void ProgTableClick(const ControlEvent& event);
    void EditPBtClick();
    void POKBtClick() { CommitCell(); }
    void TimeHourKeyPress(const ControlEvent& event);
    void TimeMinChange();
    void ProgStartChange(const ControlEvent& event);
    void RetBtClick();

    // Takes the grid's current cell and shows the editor controls of its row.
    void SelectCell();
    // Puts the chosen cell's value into its editor control.
    void LoadCellEditor();
    // Takes the editor control's value into the pattern set and the cell, then redraws the curve. While
    // an upload is queued or under way nothing is taken: the editor shows the cell's value again.
    void CommitCell();
    // Every data cell from the pattern set; label and bar back to idle, buttons open.
    void FillProgTable();
    // The profile from the chosen start pattern and start step; nothing when either has no entry.
    void DrawCurve();

    const ProfileCurve& Curve() const { return curve_; }

private:
    void CommitSetValue(int pattern, int step);

    AppState& state_;
    WindowFields& prog_;
    OperatorPrompts& prompts_;
    std::function<void(const QImage&)> showCurve_;
    ProfileCurve curve_;
    // The grid's current cell; before the operator chooses one it is the first data cell.
    int currentCol_ = 1;
    int currentRow_ = 1;
    bool editBoxShown_ = false;
    bool loadingEditor_ = false;  // the minutes change LoadCellEditor makes is no operator edit
};

}  // namespace krv
