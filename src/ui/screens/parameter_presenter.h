// The parameter presenter: paints what the parameter decoder (model/param_decoder.h) put into the
// controller model into the main window's parameter fields and mode panels, in the order the fields have
// always been written. The start-pattern and start-step blocks also refresh the program editor's start
// lists for the channel chosen there. Selections set here never queue a write. ParamDecoder is the poll
// schedule's hook for the parameter block: decode, then paint.
#pragma once

#include <functional>

#include "model/app_state.h"
#include "model/poll_blocks.h"
#include "model/window_fields.h"

namespace krv {

class ParamDecoder {
public:
    // progEditor may be null (no program editor): its part of steps 33 and 34 is then left out.
    ParamDecoder(AppState& state, WindowFields& mainWindow, WindowFields* progEditor,
                 std::function<void()> drawCurve);

    // Decodes RegValues for the current iScanStep (12..47) into the model, then paints it.
    void DecodeParameters();
    // Paints the parameter block just decoded.
    void Paint(const PollBlock& block);
    // Lights panel v of mode group g for channel c and darkens the others; v beyond the group's panels
    // lights none. Control method and output-2 mode also switch the panels that depend on them.
    void UpdateModePanels(int g, int c, int v);
    // Channels 5..8 sub-panels when shown, the second-alarm row of channels 1..4 otherwise.
    void ShowGroupB(bool shown);

private:
    uint16_t Word(BlockId id, int slot) const;
    void FillTexts(BlockId id, const char* field, const char* alsoField);
    void PaintRunStates();
    void PaintModes(BlockId id, int g);
    void PaintStartPatterns();
    void PaintStartSteps();
    void PaintAlarmModes();
    void PaintAlarmLimits(BlockId id, const char* alarm1Prefix, const char* ctSuffix,
                          const char* alarm2Prefix);
    void PaintAlarmDelays();
    void PaintAutoTuning();
    void PaintChannelSwitches();
    bool IsEditorChannel(int c) const;

    AppState& state_;
    WindowFields& fields_;
    WindowFields* progEditor_;
    std::function<void()> drawCurve_;
};

}  // namespace krv
