// The controller link without a window: the port, the link, the poll schedule and the decoders wired as
// the application wires them, on a field store, for the headless backup, restore and compare commands.
// The schedule's write outcomes go to the backup job.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "backup/backup_session.h"
#include "link/port_list.h"
#include "link/port_reason.h"
#include "link/schedule_hooks.h"
#include "model/app_state.h"
#include "model/field_store.h"
#include "model/operator_prompts.h"

namespace krv {

class PortSwitch;
class QtWindowTimer;
class SerialLink;
class PollSchedule;

namespace backup {

class HeadlessLink : public ScheduleHooks {
public:
    // prompts: where the link's messages (a port that would not open) go.
    HeadlessLink(const PortAssignment& ports, OperatorPrompts& prompts);
    ~HeadlessLink() override;
    HeadlessLink(const HeadlessLink&) = delete;
    HeadlessLink& operator=(const HeadlessLink&) = delete;

    // Opens COM portNumber with the line of the settings word (baud rate, framing, station address) and
    // starts the poll; false when the port would not open.
    bool Connect(int portNumber, int settingsWord);
    void Disconnect();
    // Why the port would not open, in the port's own words (the group to join, the program holding it,
    // the system's error), as scan tells it.
    QString PortError() const;
    // After Connect: other programs that have the device open too, else none.
    PortProblem PortSharing() const;
    // The port's problems as they happen: one that would not open, a server that refused, a device lost.
    std::function<void(const PortProblem&)> onPortProblem;

    AppState& State() { return state_; }
    BackupSession& Session() { return *session_; }
    PollSchedule& Schedule() { return *schedule_; }
    SerialLink& Link() { return *link_; }

    // ScheduleHooks
    void DecodeLiveStatus() override;
    void DecodePasswordStep() override;
    void DecodeParameters() override;
    void RefreshTune(int step, uint16_t value) override;
    void DecodeProgReply(int step) override;
    void ReadRefused(const PollBlock& block, int code) override;
    void WriteRefused(uint16_t reg, uint16_t value, int code) override;
    void WriteAcknowledged(uint16_t reg, uint16_t value) override;

private:
    AppState state_;
    FieldStore fields_;
    std::unique_ptr<PortSwitch> port_;
    std::unique_ptr<QtWindowTimer> timer1_, timer2_;
    std::unique_ptr<SerialLink> link_;
    std::unique_ptr<PollSchedule> schedule_;
    std::unique_ptr<BackupSession> session_;
};

}  // namespace backup
}  // namespace krv
