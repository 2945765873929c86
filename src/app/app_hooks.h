// The poll schedule's hooks, each forwarded to the module that owns it.
#pragma once

#include <QString>
#include <functional>

#include "link/schedule_hooks.h"

namespace krv {

class StatusDecoder;
class ParamDecoder;
class TSECRET;
class TTUNE;
class TMZQ1;
class ProgramTransfer;
class WindowFields;
class StatusNotes;

class AppHooks : public ScheduleHooks {
public:
    AppHooks(StatusDecoder& live, ParamDecoder& params, TSECRET& secret, TTUNE& tune, TMZQ1& comm,
             ProgramTransfer& transfer, WindowFields& main);

    void DecodeLiveStatus() override;
    void DecodePasswordStep() override;
    void DecodeParameters() override;
    void RefreshTune(int step, uint16_t value) override;
    void DecodeProgReply(int step) override;
    void ProgramBlockRefused(int step) override;
    void ProgramPassEnded() override;
    void ReadRefused(const PollBlock& block, int code) override;
    void WriteRefused(uint16_t reg, uint16_t value, int code) override;
    void WriteAcknowledged(uint16_t reg, uint16_t value) override;
    void UploadProgress(int percent) override;
    void UploadEnded(UploadEnd how) override;
    void CopyCommSettings(int acknowledgedWord) override;
    void LaterCommSettingsDropped(int acknowledgedWord) override;
    void CommSettingsRefused(int previousWord) override;
    void CommSettingsUnconfirmed(int sentWord, int previousWord) override;
    void PowerResetDone() override;
    void FactoryRestoreDone() override;
    void PasswordResetDone() override;
    void TransfersCleared() override;
    void ConnectionStarting() override;

    // Where the operator is told why the connection ended.
    StatusNotes* notes = nullptr;
    // Who tells the operator of a refused write.
    std::function<void(uint16_t reg, uint16_t value, int code)> onWriteRefused;
    // Also told of every slot write's outcome (the controller backup's restore).
    std::function<void(uint16_t reg, uint16_t value)> onWriteAcknowledged;
    std::function<void(uint16_t reg, uint16_t value, int code)> onWriteRefusedToo;
    // Told of every block read the controller refused (the controller backup names its code).
    std::function<void(const PollBlock& block, int code)> onReadRefused;
    // Also told of every connection that opened (the traffic monitor starts its statistics afresh).
    std::function<void()> onConnectionStarting;

private:
    void CommandEndedLink(const QString& textKey, const QString& alsoTell = {});

    StatusDecoder& live_;
    ParamDecoder& params_;
    TSECRET& secret_;
    TTUNE& tune_;
    TMZQ1& comm_;
    ProgramTransfer& transfer_;
    WindowFields& main_;
    bool connectedBefore_ = false;
};

}  // namespace krv
