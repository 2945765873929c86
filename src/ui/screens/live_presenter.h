// The live presenter: paints what the live decoder put into the controller model into the main
// window's designed fields (measured and set values or program progress, output bars, lamps, heater
// currents, temperature unit, access-level view), in the order the fields have always been written, and
// hides what the controller's layout lacks. StatusDecoder is the poll schedule's hook for the live
// block: decode, then paint.
#pragma once

#include <QString>
#include <optional>

#include "model/app_state.h"
#include "model/poll_blocks.h"
#include "model/window_fields.h"

namespace krv {

class AccessView;

class LivePresenter {
public:
    LivePresenter(AppState& state, WindowFields& mainWindow, AccessView& accessView);

    // Paints the block just decoded.
    void Paint(const PollBlock& block);
    // Hides every per-channel field of channel c.
    void HideChannel(int c);
    // Shows again what an earlier connection's layout hid, as the current modes decide; called at
    // connect, since the next controller may have more channels than the last one.
    void RestoreFullLayout();
    // The program display of channel c (pattern and step, set value or remaining time, as the operator
    // chose); none for a choice the window's list does not offer.
    std::optional<QString> ProgramDisplayText(int c) const;

private:
    void PaintMeasuredValues();
    void HideMissingChannels();
    void PaintSetValues();
    void PaintOutputBars(BlockId id);
    void PaintHeaterCurrents();
    void PaintLamps();
    void PaintProgramDisplays(BlockId id);
    void PaintAccessLevel();

    AppState& state_;
    WindowFields& fields_;
    AccessView& accessView_;
};

// The poll schedule's hook for the live block: the decoder into the model, then the presenter.
class StatusDecoder {
public:
    StatusDecoder(AppState& state, WindowFields& mainWindow, AccessView& accessView);

    // Decodes RegValues for the current iScanStep (0..6) and paints it.
    void DecodeLiveStatus();
    void HideChannel(int c) { presenter_.HideChannel(c); }
    void RestoreFullLayout() { presenter_.RestoreFullLayout(); }

private:
    AppState& state_;
    LivePresenter presenter_;
};

}  // namespace krv
