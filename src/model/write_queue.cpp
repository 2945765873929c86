#include "model/write_queue.h"

#include <algorithm>

namespace krv {

void WriteQueue::QueueWrite(WriteRequest request) {
    if (request.kind == WriteKind::Plain) ++settingWrites_;
    if (request.kind == WriteKind::Upload) {
        // The new upload's progress is told from here on; one that never went out has sent nothing.
        uploadSent_ = 0;
        uploadTries_ = 0;
    }
    // The request under way is never touched; a waiting one of the same kind is replaced in its place.
    const auto from = queue_.begin() + (begun_ ? 1 : 0);
    const auto same =
        std::find_if(from, queue_.end(), [&](const WriteRequest& r) { return r.kind == request.kind; });
    if (same != queue_.end())
        *same = std::move(request);
    else
        queue_.push_back(std::move(request));
}

const WriteRequest* WriteQueue::Find(WriteKind kind) const {
    const auto it =
        std::find_if(queue_.begin(), queue_.end(), [&](const WriteRequest& r) { return r.kind == kind; });
    return it == queue_.end() ? nullptr : &*it;
}

void WriteQueue::ResetProgress() {
    begun_ = false;
    acknowledged_ = 0;
    uploadTries_ = 0;
}

WriteRequest WriteQueue::Finish() {
    if (queue_.empty()) return {};
    WriteRequest done = std::move(queue_.front());
    queue_.pop_front();
    ResetProgress();
    return done;
}

std::vector<WriteRequest> WriteQueue::Take(WriteKind kind) {
    std::vector<WriteRequest> taken;
    if (!queue_.empty() && queue_.front().kind == kind) taken.push_back(Finish());
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->kind == kind) {
            taken.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::vector<WriteRequest> WriteQueue::Clear() {
    std::vector<WriteRequest> all(std::make_move_iterator(queue_.begin()),
                                  std::make_move_iterator(queue_.end()));
    queue_.clear();
    ResetProgress();
    return all;
}

}  // namespace krv
