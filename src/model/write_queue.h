// The typed write requests to the controller and the queue the poll schedule takes them from.
//
// Every part of the program that writes to the controller builds a WriteRequest and hands it to
// AppState::writes.QueueWrite(); nothing else is needed. The schedule sends one request at a time,
// between two reads, one write (function 06) per word, and only one Modbus request is ever on the line.
//
//     state.writes.QueueWrite(WriteRequest::Plain(0x1008, 250));
//     state.writes.QueueWrite(WriteRequest::Upload(0x4668, words));  // words[i] to 0x4668 + i
//
// Queue order: requests go out in the order they were queued. A request of the same kind that has not
// gone out yet is replaced by the newer one (two entries typed before the first went out send only the
// second, as the controller's single write slot always did). A request whose first word went out is
// finished before anything else. A new connection drops everything still queued.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace krv {

enum class WriteKind : uint8_t {
    Plain,         // words[0] to reg; the parameter block is read again
    PasswordPair,  // words[0] to reg, then words[1] to reg + 1 (level, then code or password)
    Calibration,   // the unlock code to 0x47F1 first, then words[0] to reg; the calibration block follows
    CommSettings,  // words[0] to reg (0x4820); once acknowledged the link closes and takes the settings
    Upload,        // words[i] to reg + i; a word whose reply is lost is sent again, four sends in all
};

struct WriteRequest {
    WriteKind kind = WriteKind::Plain;
    uint16_t reg = 0;
    std::vector<uint16_t> words;
    // CommSettings: the word the settings file held before this request, given back to the file when
    // the request is dropped; -1 when there was none.
    int restoreWord = -1;

    static WriteRequest Plain(uint16_t reg, uint16_t value) { return {WriteKind::Plain, reg, {value}}; }
    static WriteRequest PasswordPair(uint16_t reg, uint16_t first, uint16_t second) {
        return {WriteKind::PasswordPair, reg, {first, second}};
    }
    static WriteRequest Calibration(uint16_t reg, uint16_t value) {
        return {WriteKind::Calibration, reg, {value}};
    }
    static WriteRequest CommSettings(uint16_t reg, uint16_t word, int restoreWord) {
        return {WriteKind::CommSettings, reg, {word}, restoreWord};
    }
    static WriteRequest Upload(uint16_t firstReg, std::vector<uint16_t> words) {
        return {WriteKind::Upload, firstReg, std::move(words)};
    }
    // The value of the request's single word (Plain, Calibration, CommSettings), or of its last word.
    uint16_t Value() const { return words.empty() ? 0 : words.back(); }
};

class WriteQueue {
public:
    // The one queueing call of every producer.
    void QueueWrite(WriteRequest request);

    bool Pending() const { return !queue_.empty(); }
    // Plain writes (the settings the parameter block holds) queued since the program started: a read
    // that was on the line while this moved brought words older than the entry.
    uint64_t SettingWritesQueued() const { return settingWrites_; }
    // The request that goes out next or is going out now.
    const WriteRequest* Active() const { return queue_.empty() ? nullptr : &queue_.front(); }
    // The queued request of that kind (the one under way first), or nullptr.
    const WriteRequest* Find(WriteKind kind) const;
    bool Holds(WriteKind kind) const { return Find(kind) != nullptr; }
    int Size() const { return static_cast<int>(queue_.size()); }
    // Everything queued, the active request first.
    const std::deque<WriteRequest>& Requests() const { return queue_; }

    // Words of the active request acknowledged so far (the unlock code of a calibration write counts);
    // an upload counts words sent instead (UploadWordsSent).
    int Acknowledged() const { return acknowledged_; }
    bool Begun() const { return begun_; }
    // Words of the last upload sent so far: kept after the upload ends, until the next one is queued.
    int UploadWordsSent() const { return uploadSent_; }
    // Sends of the upload's current word whose reply is not yet seen.
    int UploadTries() const { return uploadTries_; }

    // The schedule's side: the active request's first word went out; one word acknowledged; an upload
    // word sent (again); the active request finished or dropped (the next one becomes active).
    void MarkBegun() { begun_ = true; }
    void Acknowledge() { ++acknowledged_; }
    // The active request goes out again from its first word, as if none had been acknowledged.
    void StartOver() { acknowledged_ = 0; }
    void UploadWordSent(int wordsSent, int tries) {
        uploadSent_ = wordsSent;
        uploadTries_ = tries;
    }
    void UploadWordAcknowledged() { uploadTries_ = 0; }
    WriteRequest Finish();
    // Removes every queued request of that kind and gives them back (at most one waits per kind, but
    // the one under way may be of the same kind).
    std::vector<WriteRequest> Take(WriteKind kind);
    // Removes everything and gives it back.
    std::vector<WriteRequest> Clear();

    // The calibration dialog has been shown since the program started; never cleared. From then on a
    // plain write takes the calibration path: sent as it is (no unlock code), and the calibration block
    // is read again after it and after every other acknowledged write.
    bool bTuneWrite = false;

private:
    void ResetProgress();

    std::deque<WriteRequest> queue_;
    uint64_t settingWrites_ = 0;
    bool begun_ = false;
    int acknowledged_ = 0;
    int uploadSent_ = 0;
    int uploadTries_ = 0;
};

}  // namespace krv
