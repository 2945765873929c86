#include "monitor/status_feed.h"

namespace krv {

StatusFeed::StatusFeed(TrafficMonitor& monitor, StatusNotes& notes, QObject* parent)
    : QObject(parent), monitor_(monitor), notes_(notes) {
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_.start();
}

void StatusFeed::Refresh() {
    // Passes per second fall to 0 by themselves when the poll stops, so the text is made afresh.
    const LinkStatistics& s = monitor_.Statistics();
    const QString text = s.Transactions() == 0 ? QString() : s.ShortText(monitor_.NowMs());
    if (text == shown_) return;
    shown_ = text;
    notes_.SetLinkNote(text);
}

void StatusFeed::TellPortProblem(const QString& text) {
    monitor_.PortProblem(text);
    notes_.Tell(text);
    problemTold_ = true;
    Refresh();
}

void StatusFeed::ConnectionOpened() {
    if (problemTold_) notes_.Tell(QString());
    problemTold_ = false;
    Refresh();
}

}  // namespace krv
