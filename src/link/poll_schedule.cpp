#include "link/poll_schedule.h"

#include <algorithm>
#include <vector>

#include "link/modbus_frame.h"
#include "link/schedule_hooks.h"
#include "link/serial_link.h"
#include "model/pattern_words.h"
#include "model/poll_blocks.h"
#include "model/register_map.h"

namespace krv {

namespace {

// The diagnostic line's text for each step, made once: it is written at every request.
QString StepText(int step) {
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        for (int i = 0; i <= PollSchedule::iScanLast; ++i)
            t.push_back(QStringLiteral("Read iScanStep = %1").arg(i));
        return t;
    }();
    if (step >= 0 && step < static_cast<int>(texts.size())) return texts[static_cast<size_t>(step)];
    return QStringLiteral("Read iScanStep = %1").arg(step);
}

const int kLevel3Params = StepOf(BlockId::SetValueEdits);
const int kLevel2Params = StepOf(BlockId::AutoTuning);
}  // namespace

PassKey CurrentPass(const AppState& state) {
    return {state.poll.bAltPass, state.poll.iAltIndex, state.poll.iAccessLevel};
}

StepRead StepRequest(const AppState& state, int step) {
    const PollBlock& block = PollBlockAt(step, CurrentPass(state));
    return {block.reg, RequestCount(block, state.poll.iChannelCount)};
}

QString FirmwareVersionText(uint16_t word) {
    const QString minor = QString::fromStdString(modbus::ByteToHex(word % 256));
    if (word < 256) return QStringLiteral("0.") + minor;
    return QString::number(word / 256) + QLatin1Char('.') + minor;
}

PollSchedule::PollSchedule(AppState& state, SerialLink& link, WindowFields& main, ScheduleHooks& hooks)
    : s_(state), link_(link), main_(main), hooks_(hooks) {}

void PollSchedule::SendStepRead() {
    lastWasWrite_ = false;
    settingWritesAtRead_ = s_.writes.SettingWritesQueued();
    if (s_.poll.iScanStep == kVersionStep) versionAnswered_ = false;
    const PollBlock& block = PollBlockAt(s_.poll.iScanStep, CurrentPass(s_));
    s_.model.BlockRequested(block);
    link_.SendRead(block.reg, RequestCount(block, s_.poll.iChannelCount));
}

void PollSchedule::Write(SentWrite kind, uint16_t reg, uint16_t value) {
    const int step = s_.poll.iScanStep;
    if ((kind == SentWrite::Plain || kind == SentWrite::CalibSlot) && step >= kScanBounds[1] &&
        step < kScanBounds[2] - 1)
        rereadParams_ = true;
    lastWasWrite_ = true;
    s_.model.WriteRequested();
    lastWrite_ = kind;
    lastWriteReg_ = reg;
    lastWriteValue_ = value;
    s_.writes.MarkBegun();
    link_.SendWrite(reg, value);
}

void PollSchedule::SendUploadWord() {
    auto& q = s_.writes;
    const WriteRequest* upload = q.Active();
    if (!upload || upload->kind != WriteKind::Upload) return;
    const int p = q.UploadWordsSent();
    q.UploadWordSent(p + 1, 1);
    Write(SentWrite::Upload, static_cast<uint16_t>(upload->reg + p),
          upload->words[static_cast<std::size_t>(p)]);
}

void PollSchedule::EndUpload(int how) {
    s_.writes.Finish();
    hooks_.UploadEnded(static_cast<UploadEnd>(how));
}

bool PollSchedule::SendUpload(const WriteRequest& upload) {
    auto& q = s_.writes;
    const int sent = q.UploadWordsSent();
    if (q.UploadTries() > 0) {
        // The last word's reply was lost or broken: send it again before going on.
        if (q.UploadTries() >= kUploadSends) {
            EndUpload(static_cast<int>(UploadEnd::Failed));
            return false;
        }
        q.UploadWordSent(sent, q.UploadTries() + 1);
        Write(SentWrite::Upload, static_cast<uint16_t>(upload.reg + sent - 1),
              upload.words[static_cast<std::size_t>(sent - 1)]);
    } else if (sent >= static_cast<int>(upload.words.size())) {
        EndUpload(static_cast<int>(UploadEnd::Complete));
        return false;
    } else {
        SendUploadWord();
    }
    main_.SetText(QStringLiteral("ErrMessage"),
                  QStringLiteral("Write iScanStep = %1").arg(q.UploadWordsSent()));
    return true;
}

void PollSchedule::NextRequest() {
    const WriteRequest* w = s_.writes.Active();
    if (!w) {
        NextRead();
        return;
    }
    if (w->kind == WriteKind::Upload) {
        if (!SendUpload(*w)) NextRead();
        return;
    }
    if (w->kind == WriteKind::PasswordPair && w->reg == reg::kPasswordLevelSelect &&
        s_.writes.Acknowledged() != 0 && lastWrite_ == SentWrite::PasswordSecond) {
        // The new code went out and no good answer came. The controller takes the same code a second
        // time as its confirmation, which the operator has not typed: the pair ends here, and the
        // password block shows what the controller made of it (asking for the confirmation, or not).
        s_.writes.Finish();
        ReadPasswordsAgain();
        NextRequest();
        return;
    }
    main_.SetText(QStringLiteral("ErrMessage"),
                  QStringLiteral("Write iScanStep = %1").arg(s_.poll.iScanStep));
    if (w->kind == WriteKind::Calibration && s_.writes.Acknowledged() != 0 &&
        lastWrite_ == SentWrite::CalibSlot) {
        // The slot write went out and no good answer came. The controller takes the unlock code for
        // the very next request only, so a bare retry would be refused although the value may be fine.
        s_.writes.StartOver();
    }
    const bool first = s_.writes.Acknowledged() == 0;
    switch (w->kind) {
        case WriteKind::CommSettings:
            Write(SentWrite::CommSettings, w->reg, w->words[0]);
            break;
        case WriteKind::PasswordPair:
            if (first)
                Write(SentWrite::PasswordFirst, w->reg, w->words[0]);
            else
                Write(SentWrite::PasswordSecond, static_cast<uint16_t>(w->reg + 1), w->words[1]);
            break;
        case WriteKind::Calibration:
            if (first)
                Write(SentWrite::Unlock, reg::kCalibUnlock, s_.codes.UnlockCode);
            else
                Write(SentWrite::CalibSlot, w->reg, w->words[0]);
            break;
        case WriteKind::Plain:
            if (s_.writes.bTuneWrite) {
                // The calibration path: the entry goes out as it is and the calibration block follows.
                Write(SentWrite::CalibSlot, w->reg, w->words[0]);
            } else {
                Write(SentWrite::Plain, w->reg, w->words[0]);
                // Read the parameters again so the window shows what the controller accepted.
                s_.poll.bScanParams = true;
            }
            break;
        case WriteKind::Upload:
            break;
    }
}

bool PollSchedule::ProgramBlockConfirmed(int step) {
    // A late reply to another block of eight has the very shape of this one's answer. A pattern set
    // read wrong and written back would corrupt the controller, so a block counts only when a second
    // read of it, right after, brings the same words.
    if (!s_.poll.bProgramRead) return true;  // not asked for: the decoder drops it anyway
    const std::size_t i = static_cast<std::size_t>(step - iScanTuneEnd);
    std::array<uint16_t, 8> words{};
    std::copy_n(s_.poll.RegValues.begin(), words.size(), words.begin());
    if (programFirstSeen_[i] && programFirst_[i] == words) {
        programFirstSeen_[i] = false;
        return true;
    }
    programFirst_[i] = words;
    programFirstSeen_[i] = true;
    repeatStep_ = true;
    return false;
}

void PollSchedule::NextRead() {
    auto& p = s_.poll;
    const bool repeat = repeatStep_;
    repeatStep_ = false;
    const bool afterVersion = p.iScanStep == kVersionStep;
    if (p.bParamsFromStart) {
        p.bParamsFromStart = false;
        p.bScanParams = true;
        if (p.iScanStep >= kScanBounds[1] && p.iScanStep < kScanBounds[2] - 1) rereadParams_ = true;
    }
    if (p.bProgramReadStart) {
        p.bProgramReadStart = false;
        p.iScanStep = iScanTuneEnd;
        programFirstSeen_.fill(false);
    } else if (repeat && p.bProgramRead) {
        // The same block once more, to confirm what it read.
    } else {
        ++p.iScanStep;
        if (p.iScanStep > iScanLast) {
            p.iScanStep = 0;
            // The pattern read may end here, with blocks still missing.
            if (p.bProgramRead) hooks_.ProgramPassEnded();
        }
        if (!p.bProgramRead && p.iScanStep == iScanTuneEnd) p.iScanStep = 0;
        if (!p.bScanPassword && p.iScanStep == kScanBounds[0]) p.iScanStep = kScanBounds[1];
        // Level 3 reads only the set values of the parameter block, level 2 also the run states and
        // auto-tuning; for both the pass ends after the set values.
        if (p.iAccessLevel == 3 && p.iScanStep == kScanBounds[1]) p.iScanStep = kLevel3Params;
        if (p.iAccessLevel == 2 && p.iScanStep == kScanBounds[1] + 1) p.iScanStep = kLevel2Params;
        if (p.iAccessLevel > 1 && p.iScanStep == kLevel3Params + 1) {
            p.bScanParams = false;
            p.bScanCalib = false;
        }
        if (!p.bProgramRead && !p.bScanCalib) {
            const int wrapAt = p.bScanParams ? kScanBounds[2] : kScanBounds[1];
            if (p.iScanStep >= wrapAt) p.iScanStep = 0;
        }
    }
    if (p.iScanStep == 0) {
        if (rereadParams_) p.bScanParams = true;
        if (rereadPassword_) p.bScanPassword = true;
        if (rereadCalib_) p.bScanCalib = true;
        rereadParams_ = rereadPassword_ = rereadCalib_ = false;
        // The version is read once a connection, first; when that request went unanswered (a server
        // still opening its port, a controller not yet up), each pass starts with it until it is.
        if (!versionAnswered_ && !afterVersion && !p.bProgramRead) p.iScanStep = kVersionStep;
    }
    main_.SetText(QStringLiteral("ErrMessage"), StepText(p.iScanStep));
    SendStepRead();
}

void PollSchedule::ProcessReply() {
    s_.link.bAwaitingReply = false;
    // Only the answer to the request that is out counts; anything else is dropped like a broken frame.
    const auto check = link_.CheckCollected(s_.poll.RegValues);
    // An exception is an answer too: the controller is there.
    if (check.outcome == modbus::ReplyOutcome::Accepted || check.outcome == modbus::ReplyOutcome::Exception) {
        s_.model.ReplyAccepted();
        // Refused, it is not asked again this connection.
        if (!lastWasWrite_ && s_.poll.iScanStep == kVersionStep) versionAnswered_ = true;
    }
    if (check.outcome == modbus::ReplyOutcome::Accepted) {
        if (check.function == 3) {
            const int step = s_.poll.iScanStep;
            // The block as requested: decoding may turn the pass (step 5) or change the layout.
            const PollBlock& block = PollBlockAt(step, CurrentPass(s_));
            const int count = RequestCount(block, s_.poll.iChannelCount);
            switch (block.decoder) {
                case BlockDecoder::Live:
                    hooks_.DecodeLiveStatus();
                    break;
                case BlockDecoder::Password:
                    hooks_.DecodePasswordStep();
                    PasswordStepRead(block.id);
                    break;
                case BlockDecoder::Parameters:
                    // An entry made while this read was on the line: the words are from before it. Shown,
                    // they would put the old value back, and a switch clicked next would build on them.
                    // The write goes next and the block is read again after it.
                    if (s_.writes.SettingWritesQueued() != settingWritesAtRead_) {
                        NextRequest();
                        return;
                    }
                    hooks_.DecodeParameters();
                    break;
                case BlockDecoder::Calibration:
                    hooks_.RefreshTune(step, s_.poll.RegValues[0]);
                    break;
                case BlockDecoder::Program:
                    if (ProgramBlockConfirmed(step)) hooks_.DecodeProgReply(step);
                    break;
                case BlockDecoder::Version:
                    s_.model.firmwareVersion = {s_.poll.RegValues[0], s_.model.BeginBlock(block)};
                    ShowVersion();
                    break;
            }
            s_.model.BlockDecoded(block, s_.poll.RegValues.data(), count);
        } else if (lastWasWrite_) {
            HandleWriteReply();
        }
    } else if (check.outcome == modbus::ReplyOutcome::Exception) {
        HandleException(check.function, check.exceptionCode);
    } else if (link_.Resync()) {
        return;  // the next request goes out once the line has been quiet
    }
    NextRequest();
}

void PollSchedule::ShowVersion() {
    main_.SetText(QStringLiteral("Version"), FirmwareVersionText(s_.poll.RegValues[0]));
    main_.SetReadOnly(QStringLiteral("Version"), true);
}

void PollSchedule::HandleWriteReply() {
    auto& q = s_.writes;
    const WriteRequest* w = q.Active();
    if (!w) return;
    // The unlock code of a calibration write was acknowledged: its own word follows.
    bool unlockAcknowledged = false;
    switch (w->kind) {
        case WriteKind::Upload:
            q.UploadWordAcknowledged();
            hooks_.UploadProgress(q.UploadWordsSent() * 100 / reg::kUploadWords);
            if (q.UploadWordsSent() >= static_cast<int>(w->words.size()))
                EndUpload(static_cast<int>(UploadEnd::Complete));
            break;
        case WriteKind::CommSettings: {
            const uint16_t word = q.Finish().Value();
            // The connection ends here, so a settings word queued behind this one is not sent.
            if (!q.Take(WriteKind::CommSettings).empty()) hooks_.LaterCommSettingsDropped(word);
            s_.link.bResetOnPortClose = true;
            link_.Disconnect();
            // The bar takes the new settings once the connection that used the old ones has ended.
            hooks_.CopyCommSettings(word);
            break;
        }
        case WriteKind::PasswordPair:
            if (q.Acknowledged() == 0) {
                q.Acknowledge();
            } else {
                ReadPasswordsAgain();
                q.Finish();
            }
            break;
        case WriteKind::Calibration:
            if (q.Acknowledged() == 0) {
                q.Acknowledge();
                unlockAcknowledged = true;
            } else {
                q.Finish();
            }
            break;
        case WriteKind::Plain:
            q.Finish();
            hooks_.WriteAcknowledged(lastWriteReg_, lastWriteValue_);
            break;
    }
    if (unlockAcknowledged || (!q.bTuneWrite && lastWrite_ != SentWrite::CalibSlot)) return;
    // Once the calibration dialog has been shown, every acknowledged write brings the calibration block.
    s_.poll.bScanCalib = true;
    if (s_.poll.iScanStep >= kScanBounds[2] && s_.poll.iScanStep < iScanTuneEnd - 1) rereadCalib_ = true;
    if (lastWrite_ != SentWrite::CalibSlot) return;
    if (lastWriteReg_ == reg::kPowerReset) {
        s_.link.bResetOnPortClose = true;
        link_.Disconnect();
        hooks_.PowerResetDone();
    } else if (lastWriteReg_ == reg::kFactoryCommand) {
        // One register takes both the factory restore and the password reset; only the restore puts the
        // controller's line settings back to the defaults. After either the controller starts afresh, so
        // the connection ends here.
        s_.link.bResetOnPortClose = true;
        link_.Disconnect();
        if (lastWriteValue_ == s_.codes.RestoreCode)
            hooks_.FactoryRestoreDone();
        else
            hooks_.PasswordResetDone();
    }
}

void PollSchedule::ReadPasswordsAgain() {
    s_.poll.bScanPassword = true;
    // Inside the password block: its earlier steps come round only next pass.
    if (s_.poll.iScanStep >= kScanBounds[0] && s_.poll.iScanStep < kScanBounds[1] - 1) rereadPassword_ = true;
    passwordStepsRead_ = 0;
    passwordRepeats_ = 0;
}

void PollSchedule::PasswordStepRead(BlockId id) {
    if (id == BlockId::PasswordCode) passwordStepsRead_ |= kChangeStateRead;
    if (id == BlockId::UnlockPassword) passwordStepsRead_ |= kLockStateRead;
    // The level codes end the password reads. The change state and the lock state decide what the
    // password dialog shows (the confirmation field, the dialog itself); where the reply of either was
    // lost since the last password write, the block is read again, a few passes at most, so that a
    // controller that never answers one of them does not keep the block in the poll.
    if (id != BlockId::LevelCodes || s_.poll.bScanPassword) return;
    if (passwordStepsRead_ != (kChangeStateRead | kLockStateRead) && passwordRepeats_ < kPasswordRepeats) {
        ++passwordRepeats_;
        s_.poll.bScanPassword = true;
        return;
    }
    passwordStepsRead_ = 0;
    passwordRepeats_ = 0;
}

void PollSchedule::PassRefusedRead() {
    // The controller refuses this register (an option it lacks): the step is skipped like a lost
    // reply, but where its decoder would steer the pass, the pass is steered as if it had been read,
    // so a register refused on every read never holds the rest of the poll back.
    auto& p = s_.poll;
    if (p.iScanStep < kScanBounds[0]) s_.model.BlockRefused(PollBlockAt(p.iScanStep, CurrentPass(s_)));
    switch (p.iScanStep) {
        case 5:  // main and alternate passes take turns here
            if (p.bAltPass) p.iAltIndex = p.iAltIndex >= 2 ? 0 : p.iAltIndex + 1;
            p.bAltPass = !p.bAltPass;
            break;
        case kScanBounds[1] - 1:  // the last password step
            p.bScanPassword = false;
            passwordStepsRead_ = 0;
            passwordRepeats_ = 0;
            break;
        case kScanBounds[2] - 1:  // the last parameter step
            p.bScanParams = false;
            break;
        case iScanTuneEnd - 1:  // the last calibration step
            p.bScanCalib = false;
            break;
        default:
            // A pattern block refused would be refused in every pass: the read cannot complete.
            if (p.bProgramRead && p.iScanStep >= iScanTuneEnd && p.iScanStep <= iScanLast)
                hooks_.ProgramBlockRefused(p.iScanStep);
            break;
    }
}

void PollSchedule::HandleException(int function, int code) {
    if (!lastWasWrite_) {
        hooks_.ReadRefused(PollBlockAt(s_.poll.iScanStep, CurrentPass(s_)), code);
        PassRefusedRead();
        return;
    }
    hooks_.WriteRefused(lastWriteReg_, lastWriteValue_, code);
    auto& q = s_.writes;
    const WriteRequest* w = q.Active();
    if (function == 0x86 && (lastWrite_ == SentWrite::Unlock || lastWrite_ == SentWrite::CalibSlot) && w &&
        w->reg == reg::kFunctionOptions) {
        // The controller refused the option bits: read them back so the boxes show its state.
        q.Finish();
        s_.poll.bScanCalib = true;
        return;
    }
    if (w) {
        // The write is dropped, and with it the rest of its protocol.
        const WriteKind kind = w->kind;
        const WriteRequest dropped = kind == WriteKind::Upload ? WriteRequest{} : q.Finish();
        if (kind == WriteKind::CommSettings) hooks_.CommSettingsRefused(dropped.restoreWord);
        if (kind == WriteKind::Upload) EndUpload(static_cast<int>(UploadEnd::Refused));
    }
    // Restart the pass: the next read is step 0, now with the parameter block, and after a calibration
    // write refused at its unlock code or its value the calibration block, so that the dialog shows
    // what the controller holds in place of the typed value.
    repeatStep_ = false;
    s_.poll.iScanStep = iScanLast;
    s_.poll.bScanParams = true;
    if (lastWrite_ == SentWrite::Unlock || lastWrite_ == SentWrite::CalibSlot) s_.poll.bScanCalib = true;
}

}  // namespace krv
