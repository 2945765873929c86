// The live presenter: paints what the live decoder put into the controller model into the main
// window's designed fields (measured and set values or program progress, output bars, lamps, heater
// currents, temperature unit, access-level view), in the order the fields have always been written, and
// hides what the controller's layout lacks. StatusDecoder is the poll schedule's hook for the live
// block: decode, then paint (at once, or paced: see SetPaintInterval).
#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/app_state.h"
#include "model/poll_blocks.h"
#include "model/window_fields.h"

namespace krv {

class AccessView;

class LivePresenter {
public:
    LivePresenter(AppState& state, WindowFields& mainWindow, AccessView& accessView);

    // What the decoding of one block found beyond its values: the layout checked (measured values),
    // the access level changed, and the channels the controller had then (the paint goes over those).
    struct BlockMarks {
        bool layoutChecked = false;
        bool accessLevelChanged = false;
        int channels = 8;
    };
    static BlockMarks MarksOfLastBlock(const ControllerModel& model) {
        return {model.layoutCheckedInLastBlock, model.accessLevelChanged, model.channelCount};
    }
    // Paints the block just decoded.
    void Paint(const PollBlock& block) { Paint(block, MarksOfLastBlock(state_.model)); }
    // Paints a block decoded earlier, with what its decoding found.
    void Paint(const PollBlock& block, const BlockMarks& marks);
    // Hides every per-channel field of channel c.
    void HideChannel(int c);
    // Shows again what an earlier connection's layout hid, as the current modes decide; called at
    // connect, since the next controller may have more channels than the last one.
    void RestoreFullLayout();
    // The program display of channel c (pattern and step, set value or remaining time, as the operator
    // chose); none for a choice the window's list does not offer.
    std::optional<QString> ProgramDisplayText(int c) const;

private:
    void PaintMeasuredValues(bool layoutChecked);
    void HideMissingChannels();
    void PaintSetValues();
    void PaintOutputBars(BlockId id);
    void PaintHeaterCurrents();
    void PaintLamps();
    void PaintProgramDisplays(BlockId id);
    void PaintAccessLevel(bool changed);

    AppState& state_;
    WindowFields& fields_;
    AccessView& accessView_;
    int channels_ = 8;  // of the block being painted
};

// The poll schedule's hook for the live block: the decoder into the model, then the presenter.
class StatusDecoder {
public:
    StatusDecoder(AppState& state, WindowFields& mainWindow, AccessView& accessView);

    // Decodes RegValues for the current iScanStep (0..6) into the model and paints it.
    void DecodeLiveStatus();
    // With an interval, the window is painted from the model at most once per interval and always on
    // a later pass of the event loop: with the first reply decoded once the interval has passed, right
    // after the next request has gone out (so the paint falls in the wait for its reply), or two
    // intervals after the last paint when no reply comes. A fast line thus does not repaint the window
    // at every reply. The blocks decoded meanwhile are painted in the order they came, each once, with
    // the model's latest values; each block's fields are written in their usual order. 0 (the
    // default): every block is painted as soon as it is decoded.
    void SetPaintInterval(int ms) { intervalMs_ = ms; }
    // Decoded blocks not painted yet; how many blocks were decoded, and how many of those painted (for
    // tests that wait for the display).
    bool PaintPending() const { return !pending_.empty(); }
    uint64_t Decoded() const { return decoded_; }
    uint64_t Painted() const { return pending_.empty() ? decoded_ : painted_; }
    void HideChannel(int c) { presenter_.HideChannel(c); }
    void RestoreFullLayout();

private:
    void PaintDue();

    AppState& state_;
    LivePresenter presenter_;
    int intervalMs_ = 0;
    uint64_t decoded_ = 0;
    uint64_t painted_ = 0;
    struct Pending {
        const PollBlock* block;
        LivePresenter::BlockMarks marks;
    };
    std::vector<Pending> pending_;
    QTimer paintTimer_;
    std::chrono::steady_clock::time_point lastPaint_{};
    std::chrono::steady_clock::time_point timerDue_{};
};

}  // namespace krv
