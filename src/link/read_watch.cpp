#include "link/read_watch.h"

#ifdef __linux__
#include <sys/epoll.h>
#include <unistd.h>
#endif

namespace krv {

ReadWatch::ReadWatch(int fd, std::function<void()> readable, QObject* parent)
    : QObject(parent), fd_(fd), readable_(std::move(readable)) {
#ifdef __linux__
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ >= 0) {
        notifier_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            if (enabled_ && readable_) readable_();
        });
        SetEnabled(true);
        if (enabled_) return;
        // The descriptor cannot be watched through a set (epoll refuses it): watched directly.
        delete notifier_;
        ::close(epoll_);
        epoll_ = -1;
    }
#endif
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (readable_) readable_();
    });
    enabled_ = true;
}

ReadWatch::~ReadWatch() {
    delete notifier_;  // off the event loop before its descriptor closes
#ifdef __linux__
    if (epoll_ >= 0) ::close(epoll_);
#endif
}

void ReadWatch::SetEnabled(bool on) {
    if (on == enabled_) return;
#ifdef __linux__
    if (epoll_ >= 0) {
        // Taken out of the set while off, not left in with no events, so that nothing about the
        // descriptor can wake the event loop meanwhile.
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd_;
        if (::epoll_ctl(epoll_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd_, &event) == 0) enabled_ = on;
        return;
    }
#endif
    notifier_->setEnabled(on);
    enabled_ = on;
}

}  // namespace krv
