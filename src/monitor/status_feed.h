// The link statistics in the main window's status line: the lasting link note, brought up to date
// once a second when something changed. The port's problems are told there as they happen.
#pragma once

#include <QObject>
#include <QTimer>

#include "model/status_notes.h"
#include "monitor/traffic_monitor.h"

namespace krv {

class StatusFeed : public QObject {
public:
    static constexpr int kRefreshMs = 1000;

    StatusFeed(TrafficMonitor& monitor, StatusNotes& notes, QObject* parent = nullptr);
    // Writes the note now.
    void Refresh();
    // A port problem: told as a message, and kept in the monitor.
    void TellPortProblem(const QString& text);
    // A connection opened: a port problem told before is over.
    void ConnectionOpened();

private:
    TrafficMonitor& monitor_;
    StatusNotes& notes_;
    QTimer timer_;
    QString shown_;
    bool problemTold_ = false;
};

}  // namespace krv
