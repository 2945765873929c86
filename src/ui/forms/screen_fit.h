// Keeps a window that is laid out by its contents (not by design) on its screen when it first opens: a
// small or strongly scaled screen (1024x768 at 150 % is 683x512) is smaller than the size it asks for.
#pragma once

class QWidget;

namespace krv {

// Shrinks the window to its screen's work area (less its frame, where the frame is known by then) and
// moves it so that it lies inside. A window that fits where it is stays as it is.
void FitToScreen(QWidget& window);

}  // namespace krv
