// What the poll schedule hands to the rest of the program: read replies to the decoder that owns the
// poll step, and the outcomes of the write protocols. Every hook has a do-nothing default, so a reply
// whose decoder does not exist yet is accepted and dropped and the schedule runs on unchanged.
// None of these may send anything: they fill window fields and shared state only.
#pragma once

#include <cstdint>

namespace krv {

struct PollBlock;

enum class UploadEnd {
    Complete,  // all 152 words acknowledged
    Refused,   // the controller answered a word with an exception
    Failed,    // a word's reply was lost or broken on every try
    Dropped,   // a new connection cleared the upload before it started or finished
};

class ScheduleHooks {
public:
    virtual ~ScheduleHooks() = default;

    // Accepted function-03 replies; RegValues and iScanStep in AppState say what was read.
    virtual void DecodeLiveStatus() {}                             // steps 0..6
    virtual void DecodePasswordStep() {}                           // steps 7..11
    virtual void DecodeParameters() {}                             // steps 12..47
    virtual void RefreshTune(int /*step*/, uint16_t /*value*/) {}  // steps 48..60
    virtual void DecodeProgReply(int /*step*/) {}                  // steps 61..79, progress bar included
    // While a pattern read runs: the controller refused the block of a pattern step (an exception), and
    // a pass through the pattern steps has ended (the schedule wraps after step 79).
    virtual void ProgramBlockRefused(int /*step*/) {}
    virtual void ProgramPassEnded() {}

    // The controller answered the read of a block with an exception (code 1..255).
    virtual void ReadRefused(const PollBlock& /*block*/, int /*code*/) {}
    // The controller answered a write with an exception (code 1..255): reg and value as sent.
    virtual void WriteRefused(uint16_t /*reg*/, uint16_t /*value*/, int /*code*/) {}
    // The controller acknowledged a slot write (plain or on the calibration path): reg and value as sent.
    // Told before the next request is chosen, so a producer may fill the slot again here.
    virtual void WriteAcknowledged(uint16_t /*reg*/, uint16_t /*value*/) {}

    // Program upload progress (0..100) and end.
    virtual void UploadProgress(int /*percent*/) {}
    virtual void UploadEnded(UploadEnd /*how*/) {}

    // Communication settings: acknowledged (the word the controller took into dialog and link bar,
    // whatever the dialog shows meanwhile; the link then closes) or refused by the controller (give
    // the settings file back the word it held before).
    virtual void CopyCommSettings(int /*acknowledgedWord*/) {}
    // Told first when a later settings word, queued while this one was on the line, is dropped unsent:
    // the controller holds the acknowledged word, and the file and dialog must say so again.
    virtual void LaterCommSettingsDropped(int /*acknowledgedWord*/) {}
    virtual void CommSettingsRefused(int /*previousWord*/) {}
    // A settings word that went out was dropped unconfirmed (the connection ended while its reply was
    // awaited or retried): the file gets its old word back as after a refusal, but the controller may
    // have taken the word.
    virtual void CommSettingsUnconfirmed(int /*sentWord*/, int previousWord) {
        CommSettingsRefused(previousWord);
    }

    // Calibration-path commands acknowledged.
    virtual void PowerResetDone() {}      // close the calibration dialog, version panel back in place
    virtual void FactoryRestoreDone() {}  // settings file and dialog back to the defaults; link ended
    virtual void PasswordResetDone() {}   // the controller's passwords reset; link ended

    // A connection is being opened: any program read or upload asked for before is cleared, whether or
    // not the port then opens.
    virtual void TransfersCleared() {}
    // A new connection has opened and the live display is shown: the window shows the full layout again.
    virtual void ConnectionStarting() {}
};

}  // namespace krv
