// The recorder and the trend window as the program has them: the [log] settings read, the recorder fed
// by every completed live pass and told of each connection, its problems told in the status line, the
// trend window opened by the main window's button and by Ctrl+T.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "record/live_sample.h"
#include "record/recorder.h"

class QWidget;

namespace krv {

class FormEvents;
class OperatorPrompts;
class StatusNotes;
class TrendWindow;
class ModelFeed;
class PortSwitch;
class SerialLink;
struct AppState;

class TrendRecording {
public:
    struct Wiring {
        AppState& state;           // the pattern tables for the planned curve
        QWidget* mainWindow;       // owner of the trend window and of Ctrl+T
        FormEvents& mainEvents;    // "TrendBtClick"
        StatusNotes& notes;        // the status line
        OperatorPrompts& prompts;  // the exports' file choices and messages
        const PortSwitch& port;    // the line as the port applied it, at each connect
        const SerialLink& link;    // framing and address of the connection
        QString defaultsFile;      // [log] settings: shipped defaults, then the user's krvset.ini
        QString userConfigFile;
    };
    explicit TrendRecording(const Wiring& wiring);
    ~TrendRecording();

    // From the controller model (the feed calls these; tests may too).
    void ConnectionStarted(const ConnectionInfo& info);
    void FirmwareKnown(int versionWord);
    void ConnectionEnded();
    void OnLivePass(const LiveSample& sample);

    Recorder& Recording() { return *recorder_; }
    TrendWindow& Window() { return *window_; }

private:
    AppState& state_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<TrendWindow> window_;
    std::unique_ptr<ModelFeed> feed_;
};

}  // namespace krv
