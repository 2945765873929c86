// The poll cycle's hooks in a benchmark. Without decoders the parameter and calibration blocks are
// switched off after their last step as their decoders do, so that after the first pass the cycle
// settles on the live steps 0..6 of a main pass, the same reads a peer master is given. With the live
// and parameter decoders attached (on a record window) the cycle runs as in the program, alternate
// passes included. Every accepted live reply is announced, for the run's book-keeping.
#pragma once

#include <functional>

#include "link/schedule_hooks.h"
#include "model/app_state.h"
#include "ui/screens/live_presenter.h"
#include "ui/screens/parameter_presenter.h"

namespace krv::bench {

class BenchHooks : public ScheduleHooks {
public:
    explicit BenchHooks(AppState& state) : s_(state) {}

    void Attach(StatusDecoder* live, ParamDecoder* params) {
        live_ = live;
        params_ = params;
    }

    void DecodeLiveStatus() override {
        if (live_) live_->DecodeLiveStatus();
        if (onLiveReply) onLiveReply();
    }
    void DecodeParameters() override {
        if (params_) params_->DecodeParameters();
        if (s_.poll.iScanStep == 47) s_.poll.bScanParams = false;
    }
    void RefreshTune(int step, uint16_t) override {
        if (step != 60) return;
        s_.poll.bScanCalib = false;
        if (onFirstPassDone) onFirstPassDone();
    }

    std::function<void()> onLiveReply;
    std::function<void()> onFirstPassDone;

private:
    AppState& s_;
    StatusDecoder* live_ = nullptr;
    ParamDecoder* params_ = nullptr;
};

}  // namespace krv::bench
