// A read watch on one descriptor that is switched on and off many times a second (a terminal watched
// only while a reply's last pieces are due). A socket notifier that is switched adds its descriptor to
// the event loop's poll set or removes it, and the event loop wakes for every change. On Linux the
// descriptor goes into an epoll set of its own instead, which the event loop watches for good:
// switching is one epoll_ctl call. Elsewhere, or when no epoll set can be had, it is a plain notifier.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace krv {

class ReadWatch : public QObject {
    Q_OBJECT
public:
    // Starts switched on, as a socket notifier does; `readable` is called while input is waiting.
    ReadWatch(int fd, std::function<void()> readable, QObject* parent = nullptr);
    ~ReadWatch() override;
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled_; }
    // True when switching is an epoll_ctl call, not a change to the event loop's poll set.
    bool Nested() const { return epoll_ >= 0; }

private:
    int fd_;
    int epoll_ = -1;
    bool enabled_ = false;
    std::function<void()> readable_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace krv
