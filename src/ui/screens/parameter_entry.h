// The main window's parameter entries and command panels. None of them talks to the port: each turns
// the control's Tag into a register and a value, puts them in the write slot and raises bWritePending;
// the poll sends the write and reads the parameters back, so the window settles on what the
// controller accepted.
#pragma once

#include <functional>

#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/poll_blocks.h"
#include "model/status_notes.h"
#include "model/window_fields.h"
#include "ui/forms/form_events.h"

namespace krv {

class ParameterEntry {
public:
    // Lights panel v of mode group g for channel c and darkens the others (v beyond the group's
    // choices darkens all), and records the lit value.
    using ModePanelUpdate = std::function<void(int g, int c, int v)>;

    // Paints a parameter block from the controller model again (the drop-downs after a choice that was
    // not written).
    using BlockRepaint = std::function<void(BlockId id)>;

    ParameterEntry(AppState& state, WindowFields& mainWindow, OperatorPrompts& prompts,
                   ModePanelUpdate updateModePanels, BlockRepaint repaintBlock = {});

    void Bind(FormEvents& events);
    // Where refused and rejected entries are told; none: nowhere.
    void SetNotes(StatusNotes* notes) { notes_ = notes ? notes : &silent_; }

    // The controller refused a write: the operator is told which setting and why, and the entry it
    // came from shows the controller's value again.
    // setting and valueText, when given, name a write of another dialog; an empty valueText shows no
    // value (a code or password is never shown).
    void WriteRefused(uint16_t reg, uint16_t value, int code, const QString& setting = {},
                      const QString& valueText = {});
    // The setting a main-window write concerns, in the operator's words; empty when it is none.
    static QString SettingOf(uint16_t reg);

    void RangeHi1KeyPress(const ControlEvent& e);   // parameter edits: Enter commits the entry
    void Input1Change(const ControlEvent& e);       // input type and alarm mode drop-downs
    void RUN1Click(const ControlEvent& e);          // mode panels
    void AT1Click(const ControlEvent& e);           // auto-tuning start/stop
    void Ch1EnPLClick(const ControlEvent& e);       // channel switch-off
    void DEGCClick(const ControlEvent& e);          // temperature unit
    void ProgDispSV2Change(const ControlEvent& e);  // what SV shows while a program runs

private:
    void Queue(int addr, int value);
    // Without a connection nothing is written: the operator is told, and the control shows the
    // controller's value again (the queue is dropped at the next connect, unsent).
    bool Connected(const QString& setting);
    void Rejected(const ControlEvent& e, const QString& text, int decimals);

    AppState& state_;
    WindowFields& main_;
    OperatorPrompts& prompts_;
    ModePanelUpdate updateModePanels_;
    BlockRepaint repaintBlock_;
    SilentNotes silent_;
    StatusNotes* notes_ = &silent_;
    // The parameter edit whose entry was queued last, so that a refusal can put its value back.
    QString lastEntryField_;
    int lastEntryReg_ = -1;
};

}  // namespace krv
