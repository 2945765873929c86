// What the main window shows at each of the controller's access (lock) levels: the level caption, the
// parameter regions or the reduced view, the communication-settings button, and which run-state panels
// the mode-panel rule lights. Levels 0 and 1 also ask for the parameters and calibration values again.
#pragma once

#include "model/app_state.h"
#include "model/window_fields.h"

namespace krv {

class AccessView {
public:
    AccessView(AppState& state, WindowFields& mainWindow);

    // level as read from the controller (0..4); any other value gets the level-0 view.
    void ApplyAccessView(int level);

private:
    void ShowReducedRunPanels(bool shown);

    AppState& state_;
    WindowFields& fields_;
};

}  // namespace krv
