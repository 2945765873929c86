// The controller model as the recorder sees it: a listener that turns each completed live pass into a
// LiveSample (a value counts as fresh while the model does not hold its block stale, and one of the
// measured values and outputs only when the pass read it) and each opened connection into a
// ConnectionInfo.
#pragma once

#include <functional>

#include "model/controller_model.h"
#include "record/live_sample.h"

namespace krv {

class ModelFeed : public ModelListener {
public:
    struct Sinks {
        std::function<ConnectionInfo()> line;  // the connection's port, address, line and framing
        std::function<void(const ConnectionInfo&)> opened;
        std::function<void(int versionWord)> firmware;
        std::function<void()> closed;
        std::function<void(const LiveSample&)> pass;
    };
    explicit ModelFeed(Sinks sinks) : sinks_(std::move(sinks)) {}

    void OnLivePass(const ControllerModel& model) override;
    void OnConnectionChanged(const ControllerModel& model) override;
    void OnBlockDecoded(const PollBlock& block, const ControllerModel& model) override;

    // The sample of the model as it stands (fresh: what the model does not hold stale).
    static LiveSample Sample(const ControllerModel& model, int64_t utcMs);

private:
    Sinks sinks_;
    bool connected_ = false;
    uint16_t readSincePass_ = 0;  // FreshBit of the every-pass blocks decoded since the last pass
};

}  // namespace krv
