// Saving the pattern set with the chosen start pattern to a program text file, and loading one back
// into the tables and the grid. Loading sends nothing to the controller; the operator uploads after.
#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/window_fields.h"
#include "ui/forms/form_events.h"

namespace krv {

class ProgramFileCommands {
public:
    ProgramFileCommands(AppState& state, WindowFields& prog, OperatorPrompts& prompts);

    // Binds "SaveFBtClick" and "ReadFBtClick".
    void Bind(FormEvents& events);
    // Redraws the editor's profile curve; called once a loaded file has rewritten the tables.
    void SetDrawCurve(std::function<void()> drawCurve) { drawCurve_ = std::move(drawCurve); }

    void SaveFBtClick() { SaveProgFile(); }
    void ReadFBtClick() { LoadProgFile(); }

    // The file is written beside the target and renamed into place, so a failed save leaves the file
    // that was there untouched.
    void SaveProgFile();
    // The file is read whole; the tables, the grid and the curve change only when it holds exactly 153
    // numbers.
    void LoadProgFile();

private:
    AppState& state_;
    WindowFields& prog_;
    OperatorPrompts& prompts_;
    std::function<void()> drawCurve_;
};

}  // namespace krv
