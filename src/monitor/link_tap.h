// The traffic monitor on the link: a listener that turns every request sent, every transaction's end
// and the bytes the link let go unasked for into the monitor's frame records. While the monitor window
// is closed only what the statistics need is taken (no bytes copied).
#pragma once

#include "link/link_listener.h"
#include "model/app_state.h"
#include "monitor/traffic_monitor.h"

namespace krv {

class LinkTap : public LinkListener {
public:
    LinkTap(TrafficMonitor& monitor, const AppState& state) : monitor_(monitor), state_(state) {}

    void FrameSent(const SentFrame& frame) override;
    void TransactionEnded(const EndedTransaction& txn) override;
    void BytesDropped(const DroppedBytes& dropped) override;

private:
    TrafficMonitor& monitor_;
    const AppState& state_;
    double sentAtMs_ = -1;
};

FrameOutcome OutcomeOf(modbus::ReplyOutcome outcome);

}  // namespace krv
