// The program's shared state: plain data with the controller protocol's names, grouped by owner.
// One AppState is created by the application (tests build a fresh one); everything runs on the
// user-interface thread, so nothing here is locked. Per-channel arrays are indexed 1..8 (slot 0 unused)
// so that code reads like the channel numbers on the controller's front panel.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/controller_model.h"
#include "model/write_queue.h"

namespace krv {

constexpr int kMaxChannels = 8;
template <typename T>
using PerChannel = std::array<T, kMaxChannels + 1>;  // index 1..8

// Serial link and transaction cycle.
struct LinkState {
    bool bConnected = false;
    bool bAwaitingReply = false;
    std::string TxFrame;   // last request as transmitted (ASCII text or RTU bytes)
    std::string RxBuffer;  // reply bytes collected so far
    int iRxCount = 0;
    int iRxExpected = 250;
    uint8_t cLastRxChar = 0;
    uint16_t iTimeoutTicks = 18;
    uint16_t hReplyTimer = 0;
    int iLinkHealth = 0;  // 0 good, 14 last request failed
    bool bStartPoll = false;
    int iBlinkCount = 0;
    PerChannel<uint8_t> AtFlags{};  // AT lamp of the channel blinks
    bool bResetOnPortClose = false;
    std::array<bool, 21> PortPresent{};  // port numbers 1..20
    std::vector<int> PortNumbers;        // port number of each ComPort item
    // Counts since program start, for diagnostics and tests: replies accepted and refused by the
    // codec, and ASCII replies that never came.
    long iRepliesAccepted = 0;
    long iRepliesRefused = 0;
    long iTimeouts = 0;
    // After a refused reply the next request waits until the line has been quiet for a moment.
    bool bResync = false;
    // Replies not accepted, by what became of them (index: modbus::ReplyOutcome), and the diagnostic
    // text of the last one: the request it was for and what did not match.
    std::array<long, 7> iRefusedByKind{};
    QString LastRefusal;
    // The same text of the last frame that came and was no answer (broken, another station's, not
    // matching the request): exceptions and time-outs aside.
    QString LastWrongReply;
};

// Poll position and cycle flags.
struct PollState {
    int iScanStep = 0;
    bool bScanParams = true;
    // The parameter block is wanted again from its first step (the program editor's channel changed):
    // read in this pass if the pass has not reached the block yet, else in the next one.
    bool bParamsFromStart = false;
    bool bScanPassword = false;
    bool bScanCalib = true;
    bool bProgramRead = false;
    bool bProgramReadStart = false;
    bool bAltPass = false;
    int iAltIndex = 0;
    int iAccessLevel = 0;
    int iChannelCount = 8;
    std::array<uint16_t, 16> RegValues{};  // words of the last accepted read reply
};

// Live status decoding.
struct LiveState {
    bool bNoGroupB = false;
    bool bShortLayout = false;
    PerChannel<int> RunPattern{};
    PerChannel<int> RunStep{};
    PerChannel<int> RunSV{};
    PerChannel<int> RemainSeconds{};
    PerChannel<int> RemainMinutes{};
    PerChannel<int> ProgDisplayChoice{};  // 0 pattern and step, 1 set value, 2 remaining time
};

// Parameter decoding.
struct ParamState {
    PerChannel<int> RunState{};
    PerChannel<bool> ProgramMode{};
    std::array<bool, 5> CTAlarm{};  // index 1..4
    PerChannel<int> ATRunning{};
    int iChannelOffMask = 0;
    // ModeState[g][c]: value of the lit panel of group g (1..4) and channel c (1..8).
    std::array<PerChannel<int>, 5> ModeState = [] {
        std::array<PerChannel<int>, 5> m{};
        for (auto& g : m)
            g.fill(1);
        return m;
    }();
    // Control-method panel value whose sub-panel view is in force (0 = none decided yet).
    PerChannel<int> ViewMethod{};
    // The run-state group of the mode panels is the reduced view's LevelSTOP..LevelHOLD (access level 2).
    bool bLevelRunPanels = false;
};

// Password lock and access level.
struct PasswordState {
    std::array<int, 8> LevelCodes{};
    // An unlock pair was queued: the lock's next reading after it is told to the operator.
    bool bUnlockSent = false;
};

// Ramp/soak pattern set (patterns 0..7, steps 0..7) and the editor's state.
struct PatternState {
    std::array<int, 8> ProgMaxStep{};
    std::array<int, 8> ProgExecCount{};
    std::array<int, 8> ProgLink{};
    std::array<std::array<int, 8>, 8> ProgSV{};    // [pattern][step], tenths
    std::array<std::array<int, 8>, 8> ProgTime{};  // [pattern][step], minutes
    int iSelCol = 0;
    int iSelRow = 0;
    int iProgChannel = 0;  // channel index 0..7
    int iCurveWidth = 560;
    int iCurveHeight = 95;
    std::array<bool, 19> ReadBlocksSeen{};  // blocks of the running read received (steps 61..79)
    // The grid holds a whole pattern set (a read completed or a file loaded): upload, save and edit open.
    bool bPatternSetShown = false;
};

// Factory calibration dialog.
struct TuneState {
    bool bTuneCmdPending = false;
    bool bFuncBoxRefresh = false;
    int iFuncOptions = 0;
};

// Fixed codes the controller expects and the hidden field's codes; loaded from the configuration
// (shipped defaults file, then the user's krvset.ini). Never written to a diagnostic text.
struct ControllerCodes {
    uint16_t UnlockCode = 0;
    uint16_t RestoreCode = 0;
    uint16_t ClearAdjustCode = 0;
    uint16_t PasswordResetCode = 0;
    QString OpenCode;   // empty: the hidden field opens nothing
    QString CloseCode;  // empty: the hidden field closes nothing
};

struct AppState {
    // The controller's values as typed data, with their freshness and listeners.
    ControllerModel model;
    LinkState link;
    PollState poll;
    // Writes to the controller waiting for their turn on the line, and the one under way.
    WriteQueue writes;
    LiveState live;
    ParamState params;
    PasswordState password;
    PatternState patterns;
    TuneState tune;
    ControllerCodes codes;
};

}  // namespace krv
