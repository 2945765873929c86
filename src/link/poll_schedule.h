// The poll schedule: exactly one request is outstanding while connected, and when it ends this chooses
// the next one. A queued write (AppState::writes, model/write_queue.h) goes first, as its kind says
// (plain, password pair, calibration pair, communication settings, program upload); otherwise the read step
// advances through the 81-step table, visiting only the blocks that the cycle flags switch on. Replies come
// back through ProcessReply, which checks them, hands read replies to the decoder of the step and does the
// bookkeeping of the write protocols.
#pragma once

#include <array>
#include <cstdint>

#include "model/app_state.h"
#include "model/poll_blocks.h"
#include "model/window_fields.h"

namespace krv {

class SerialLink;
class ScheduleHooks;

// The pass the poll state is in, as the poll-block table distinguishes passes.
PassKey CurrentPass(const AppState& state);

struct StepRead {
    uint16_t reg;
    int count;
};
// The read request of a poll step with the current pass variant and channel count, from the poll-block
// table.
StepRead StepRequest(const AppState& state, int step);

// Firmware version text: 0x0190 gives "1.90", 0x0045 "0.45", 0x0A05 "10.05".
QString FirmwareVersionText(uint16_t word);

class PollSchedule {
public:
    static constexpr int kScanBounds[3] = {steps::kPasswordFirst, steps::kParamFirst, steps::kCalibFirst};
    static constexpr int iScanTuneEnd = steps::kProgFirst;
    static constexpr int iScanLast = steps::kProgLast;
    static constexpr int kVersionStep = steps::kVersion;
    static constexpr int kUploadSends = 4;  // first send and three more

    PollSchedule(AppState& state, SerialLink& link, WindowFields& main, ScheduleHooks& hooks);

    void NextRequest();
    void SendStepRead();
    void SendUploadWord();
    void ProcessReply();

private:
    // What a write on the line is, within its request.
    enum class SentWrite {
        None,
        Plain,
        CommSettings,
        PasswordFirst,
        PasswordSecond,
        Unlock,
        CalibSlot,
        Upload
    };

    void Write(SentWrite kind, uint16_t reg, uint16_t value);
    void NextRead();
    void HandleWriteReply();
    void HandleException(int function, int code);
    void PassRefusedRead();
    // After a password write: the password block is read again, so the window shows the controller's
    // state.
    void ReadPasswordsAgain();
    void PasswordStepRead(BlockId id);
    bool ProgramBlockConfirmed(int step);
    void EndUpload(int how);
    bool SendUpload(const WriteRequest& upload);
    void ShowVersion();

    AppState& s_;
    SerialLink& link_;
    WindowFields& main_;
    ScheduleHooks& hooks_;
    SentWrite lastWrite_ = SentWrite::None;  // the request outstanding or last sent, when it was a write
    uint16_t lastWriteReg_ = 0;
    uint16_t lastWriteValue_ = 0;
    bool lastWasWrite_ = false;
    uint64_t settingWritesAtRead_ = 0;  // WriteQueue::SettingWritesQueued() when the read went out
    // A plain or calibration write went out while the pass was inside the parameter block: the block's steps
    // already read in this pass are not read again, so the next pass reads the whole block.
    bool rereadParams_ = false;
    // Likewise for a password pair or a calibration write acknowledged inside its own block.
    bool rereadPassword_ = false;
    bool rereadCalib_ = false;
    // Which of the password steps that decide the password dialog were read since the last password
    // write, and how many times the block has been read again for one still missing.
    static constexpr uint8_t kChangeStateRead = 1;
    static constexpr uint8_t kLockStateRead = 2;
    static constexpr int kPasswordRepeats = 3;
    uint8_t passwordStepsRead_ = 0;
    int passwordRepeats_ = 0;
    // A program read takes a block only when two reads of it in a row agree (ProgramBlockConfirmed).
    static constexpr int kProgramBlocks = iScanLast - iScanTuneEnd + 1;
    std::array<std::array<uint16_t, 8>, kProgramBlocks> programFirst_{};
    std::array<bool, kProgramBlocks> programFirstSeen_{};
    bool repeatStep_ = false;      // the next read is the same step again
    bool versionAnswered_ = true;  // the version read of this connection got an answer
};

}  // namespace krv
