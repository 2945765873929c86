// Parameter decoding: the replies of poll steps 12..47 into the main window's parameter fields, the mode
// panels and the per-channel state the handlers act on (run state, program mode, auto-tuning, channel
// switch-off mask, current-transformer alarms). Steps 33 and 34 also refresh the program editor's start
// lists for the channel chosen there. Selections set here never queue a write.
#pragma once

#include <functional>

#include "model/app_state.h"
#include "model/window_fields.h"

namespace krv {

class ParamDecoder {
public:
    // progEditor may be null (no program editor): its part of steps 33 and 34 is then left out.
    ParamDecoder(AppState& state, WindowFields& mainWindow, WindowFields* progEditor,
                 std::function<void()> drawCurve);

    // Decodes RegValues for the current iScanStep (12..47).
    void DecodeParameters();
    // Lights panel v of mode group g for channel c and darkens the others; v beyond the group's panels
    // lights none. Control method and output-2 mode also switch the panels that depend on them.
    void UpdateModePanels(int g, int c, int v);
    // Channels 5..8 sub-panels when shown, the second-alarm row of channels 1..4 otherwise.
    void ShowGroupB(bool shown);

private:
    uint16_t Word(int index) const;
    void FillTexts(int step);
    void DecodeRunStates();
    void DecodeModes(int g);
    void DecodeStartPatterns();
    void DecodeStartSteps();
    void DecodeAlarmModes();
    void CheckCurrentTransformers();
    void DecodeAlarmLimits(const char* alarm1Prefix, const char* ctSuffix, const char* alarm2Prefix);
    void DecodeAlarmDelays();
    void DecodeAutoTuning();
    void DecodeChannelSwitches();
    bool IsEditorChannel(int c) const;

    AppState& state_;
    WindowFields& fields_;
    WindowFields* progEditor_;
    std::function<void()> drawCurve_;
};

}  // namespace krv
