// What the operator is told at the foot of the main window, reachable from the link and the model
// without a widget: the last message about something that just happened (an entry the controller
// refused, a connection ended on purpose) and a lasting note on the state of the link.
#pragma once

#include <QString>

namespace krv {

class StatusNotes {
public:
    virtual ~StatusNotes() = default;

    // A message about what just happened, in the operator's words; it replaces the previous one.
    virtual void Tell(const QString& text) = 0;
    // A note on the link that stays until it is replaced; an empty text removes it.
    virtual void SetLinkNote(const QString& text) = 0;
};

// Tells nobody: for parts built without a main window.
class SilentNotes final : public StatusNotes {
public:
    void Tell(const QString&) override {}
    void SetLinkNote(const QString&) override {}
};

}  // namespace krv
