/*
 * Runs the serial link and its poll schedule without a window. A field store takes the place of
 * the input fields: Connect fills it in and then starts the link as its start button would. As the
 * schedule works through its steps it calls the hooks here, which decode the current block into
 * the shared AppState or pass refusals and acknowledgements on to the BackupSession. Construction
 * and teardown follow the order in which these objects refer to one another.
 */
#include "backup/headless_link.h"

#include "link/comm_settings.h"
#include "link/poll_schedule.h"
#include "link/port_switch.h"
#include "link/qt_window_timer.h"
#include "link/serial_link.h"
#include "model/calibration_decoder.h"
#include "model/param_decoder.h"
#include "model/password_decoder.h"
#include "model/pattern_decoder.h"
#include "model/status_decoder.h"

namespace krv::backup {

// The link needs the port and timers, and the schedule needs the link, so they are built in that
// order; only then can the link be given its schedule and hooks.
HeadlessLink::HeadlessLink(const PortAssignment& ports, OperatorPrompts& prompts) {
    port_ = std::make_unique<PortSwitch>(ports);
    // Looks up onPortProblem at each call, so the owner may set it after construction or leave it
    // empty.
    port_->onProblem = [this](const PortProblem& problem) {
        if (onPortProblem) onPortProblem(problem);
    };
    timer1_ = std::make_unique<QtWindowTimer>(500, true);
    timer2_ = std::make_unique<QtWindowTimer>(1000, false);
    link_ = std::make_unique<SerialLink>(state_, *port_, fields_, prompts, *timer1_, *timer2_);
    schedule_ = std::make_unique<PollSchedule>(state_, *link_, fields_, *this);
    link_->SetSchedule(schedule_.get());
    link_->SetHooks(this);
    SerialLink* link = link_.get();
    timer1_->onTimeout = [link] { link->Timer1Timer(); };
    timer2_->onTimeout = [link] { link->Timer2Timer(); };
    // The address is asked for through a callback, as it is not known until Connect has filled in
    // the fields.
    session_ = std::make_unique<BackupSession>(state_, [link] { return link->SlaveAddress(); });
    link_->FillPortList(ports.present);
}

// The session goes first because its callback holds a plain pointer to the link. The port outlives
// this body, so its callback is cleared last to keep its own teardown from reporting here.
HeadlessLink::~HeadlessLink() {
    session_.reset();
    if (state_.link.bConnected) link_->Disconnect();
    link_.reset();
    schedule_.reset();
    port_->onProblem = nullptr;
}

bool HeadlessLink::Connect(int portNumber, int settingsWord) {
    const auto& numbers = state_.link.PortNumbers;
    const auto it = std::find(numbers.begin(), numbers.end(), portNumber);
    if (it == numbers.end()) return false;
    // The field holds a list position, not a port number: with ports 3 and 5 listed, COM5 selects
    // entry 1. A port that is not listed has already returned false with no field changed.
    fields_.SelectEntry(QStringLiteral("ComPort"), static_cast<int>(it - numbers.begin()));
    const CommSettings c = UnpackCommSettingsWord(settingsWord);
    fields_.SelectEntry(QStringLiteral("ComBaudrate"), c.baudIndex);
    fields_.SelectEntry(QStringLiteral("ComParity"), c.parityIndex);
    fields_.SelectEntry(QStringLiteral("ComDataLen"), c.dataBitsIndex);
    fields_.SelectEntry(QStringLiteral("ComStopBit"), c.stopBitsIndex);
    fields_.SetChecked(QStringLiteral("ComProtocol"), c.protocolIndex == 0);
    fields_.SetSpinValue(QStringLiteral("ComAddr"), c.address);
    link_->StartBtClick();
    return state_.link.bConnected;
}

void HeadlessLink::Disconnect() {
    if (state_.link.bConnected) link_->Disconnect();
}

QString HeadlessLink::PortError() const {
    return port_->LastError();
}

PortProblem HeadlessLink::PortSharing() const {
    return port_->Sharing();
}

void HeadlessLink::DecodeLiveStatus() {
    // The schedule's step and pass pick the block; blocks with another decoder are passed over.
    const PollBlock& block = PollBlockAt(state_.poll.iScanStep, CurrentPass(state_));
    if (block.decoder == BlockDecoder::Live) DecodeLiveBlock(block, state_);
}

void HeadlessLink::DecodePasswordStep() {
    // Into the model only: nothing is shown.
    DecodePasswordBlock(PollBlockAt(state_.poll.iScanStep, CurrentPass(state_)), state_);
}

void HeadlessLink::DecodeParameters() {
    // Into the model only: nothing is shown.
    DecodeParameterBlock(PollBlockAt(state_.poll.iScanStep, CurrentPass(state_)), state_);
}

void HeadlessLink::RefreshTune(int step, uint16_t value) {
    // Into the model only: nothing is shown.
    DecodeCalibrationWord(PollBlockAt(step, CurrentPass(state_)), value, state_);
}

void HeadlessLink::DecodeProgReply(int step) {
    DecodePatternBlock(PollBlockAt(step, CurrentPass(state_)), state_);
    // The flag stays set until the last pattern step has been decoded, so clearing it marks a
    // complete read of the patterns.
    if (step == steps::kProgLast) state_.poll.bProgramRead = false;
}

void HeadlessLink::ReadRefused(const PollBlock& block, int code) {
    session_->ReadRefused(block, code);
}

void HeadlessLink::WriteRefused(uint16_t reg, uint16_t value, int code) {
    session_->WriteRefused(reg, value, code);
}

void HeadlessLink::WriteAcknowledged(uint16_t reg, uint16_t value) {
    session_->WriteAcknowledged(reg, value);
}

}  // namespace krv::backup
