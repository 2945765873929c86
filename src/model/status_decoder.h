// Live status decoding: the replies of poll steps 0..6 into measured values, set values or program
// progress, output bars, lamps, heater currents and the temperature unit. It also finds the
// controller's channel layout from the measured values' status codes and hides the channels it lacks,
// keeps the main/alternate pass rotation going and follows the controller's access level.
#pragma once

#include <QString>
#include <optional>

#include "model/AppState.h"
#include "model/WindowFields.h"

namespace krv {

class AccessView;

class StatusDecoder {
public:
    StatusDecoder(AppState& state, WindowFields& mainWindow, AccessView& accessView);

    // Decodes RegValues for the current iScanStep (0..6).
    void DecodeLiveStatus();
    // Hides every per-channel field of channel c.
    void HideChannel(int c);
    // Shows again what an earlier connection's layout hid, as the current modes decide; called at
    // connect, since the next controller may have more channels than the last one.
    void RestoreFullLayout();

private:
    uint16_t Word(int index) const;
    void ApplyChannelCount();
    void DecodeMeasuredValues();
    void CheckLayout(uint16_t channel8Word);
    void DecodeSetValues();
    void DecodeOutputBars(const char* suffix);
    void DecodeHeaterCurrents();
    void DecodeLamps();
    void DecodeMainPassEnd();
    void DecodeAlternatePassEnd();
    void DecodeAccessLevel();
    std::optional<QString> ProgramDisplayText(int c) const;

    AppState& state_;
    WindowFields& fields_;
    AccessView& accessView_;
    int lampCount_ = 4;
};

}  // namespace krv
