/*
 * Runs one backup, restore or compare at a time, as a state machine driven by the polling and the
 * write queue of the application. A start raises poll flags, the decoded blocks are ticked off
 * until the wanted ones are in, and an image is built from them. A backup or compare ends there,
 * while a restore asks about mismatches, sends its writes one after the other and reads everything
 * back. As long as writable differences remain and the last round got something acknowledged, it
 * starts another round, up to a limit. The stall timer and the idle count end a job that no longer
 * moves. Success, failure and cancel all leave through Finish, which clears the job before it
 * reports.
 */
#include "backup/backup_session.h"

#include <QDateTime>

#include "backup/backup_texts.h"
#include "model/pattern_words.h"

namespace krv::backup {

namespace {

// The distance from the first row of the table. The argument must refer to a row inside
// PollBlocks(), not to a copy of one, or the index means nothing.
std::size_t RowIndex(const PollBlock& block) {
    return static_cast<std::size_t>(&block - PollBlocks().data());
}

// Tells whether the reference points into the table, which RowIndex takes for granted.
bool IsRow(const PollBlock& block) {
    const auto rows = PollBlocks();
    return &block >= rows.data() && &block < rows.data() + rows.size();
}

// At least four digits: 42 becomes 0x002A. The prefix is put on after toUpper, so its x stays
// small.
QString Hex(uint16_t reg) {
    return QStringLiteral("0x") + QString::number(reg, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

}  // namespace

// False means that nothing was queued and the value still has to be sent. The session then leaves
// outstanding_ false and tries again when the next block is decoded.
bool QueueControllerWrite(AppState& state, uint16_t reg, uint16_t value) {
    // A plain write waiting in the queue would be replaced by this one: the operator's goes first. The
    // one under way (just answered, about to be finished) is not replaced; this one follows it.
    const auto& q = state.writes;
    for (const WriteRequest& w : q.Requests())
        if (w.kind == WriteKind::Plain && !(&w == q.Active() && q.Begun())) return false;
    state.writes.QueueWrite(WriteRequest::Plain(reg, value));
    return true;
}

// The address function may be empty; Image() then puts 1 into the file.
BackupSession::BackupSession(AppState& state, std::function<int()> address)
    : s_(state), address_(std::move(address)) {
    s_.model.AddListener(this);
    stall_.setSingleShot(true);
    // Fires when Touch() has not been called for the stall time, or when the wait after a cancel
    // has run out. Cancelling is tested first, since the operator's wish is then the reason to
    // report and not the missing answer.
    QObject::connect(&stall_, &QTimer::timeout, [this] {
        if (job_ == Job::None) return;
        if (cancelling_)
            Fail(Text("Cancelled"));
        else if (phase_ == Phase::Writing && next_ < plan_.size())
            Fail(Text("NoAnswerWriting").arg(plan_[next_].d.What(), Hex(plan_[next_].d.writeReg)));
        else
            Fail(Text("NoAnswerReading"));
    });
}

// The model must outlive the session, as it calls the session as a listener until this point.
BackupSession::~BackupSession() {
    s_.model.RemoveListener(this);
}

// Clears what the last job left, so that a failure right here reports no image and no writes of an
// earlier job. The file, the map and the calibration wish are set by the callers beforehand and
// must not be cleared. Without a connection onFinished is called before the Start method returns.
void BackupSession::Begin(Job job) {
    job_ = job;
    round_ = 0;
    written_.clear();
    lastCode_.clear();
    plan_.clear();
    next_ = 0;
    outstanding_ = false;
    cancelling_ = false;
    mismatches_.clear();
    lastImage_ = {};
    if (!s_.model.Connected()) {
        Fail(Text("NotConnected"));
        return;
    }
    BeginReading();
}

// A start during a running job is ignored, without a call of onFinished. Of the three jobs only a
// backup can ask for the calibration values.
void BackupSession::StartBackup(bool withCalibration) {
    if (Busy()) return;
    withCalibration_ = withCalibration;
    Begin(Job::Backup);
}

// The map may be empty for the identity. It is filled in after the first reading, because that
// takes the controller's channel count.
void BackupSession::StartRestore(const ControllerImage& file, const ChannelMap& map) {
    if (Busy()) return;
    withCalibration_ = false;
    file_ = file;
    map_ = map;
    Begin(Job::Restore);
}

// Reads the same blocks as a restore but ends in ReadingDone: the writing phase is entered for a
// restore only.
void BackupSession::StartCompare(const ControllerImage& file, const ChannelMap& map) {
    if (Busy()) return;
    withCalibration_ = false;
    file_ = file;
    map_ = map;
    Begin(Job::Compare);
}

// Ends the job at once except while our own write is on the line. A second call during that wait
// is ignored, so it cannot prolong it.
void BackupSession::Cancel() {
    if (!Busy() || cancelling_) return;
    // The controller may take the write that is on the line: its answer is waited for, so that the
    // report calls the value written, refused or not answered as it was.
    if (phase_ == Phase::Writing && outstanding_ && OnTheLine()) {
        // The job goes on until WriteEnded sees the answer or the timer fires; both then fail it
        // as cancelled.
        cancelling_ = true;
        stall_.start(kCancelWaitMs);
        return;
    }
    Fail(Text("Cancelled"));
}

// The queue does not say whose write is active, so ours is recognised by its register and value,
// and it must have been begun.
bool BackupSession::OnTheLine() const {
    if (next_ >= plan_.size()) return false;
    const WriteRequest* w = s_.writes.Active();
    return w && s_.writes.Begun() && w->kind == WriteKind::Plain && w->reg == plan_[next_].d.writeReg &&
           w->Value() == plan_[next_].d.fileWord;
}

// Starting a running QTimer restarts it, so the full stall time counts from now.
void BackupSession::Touch() {
    stall_.start(stallMs);
}

// The numbers depend on the phase: writes ended out of the plan while writing, blocks read out of
// those wanted otherwise. next_ serves as both the index of the current write and the number
// already ended.
void BackupSession::Tell(const QString& what) {
    if (!onProgress) return;
    if (phase_ == Phase::Writing)
        onProgress({static_cast<int>(next_), static_cast<int>(plan_.size()), what});
    else
        onProgress({seenCount_, requiredCount_, what});
}

// Serves the first reading and the read-back after each round of writes.
void BackupSession::BeginReading() {
    phase_ = Phase::Reading;
    const auto rows = PollBlocks();
    // These vectors run parallel to PollBlocks(), one entry a row. They are filled anew so that
    // nothing read before the writes passes for a read-back.
    required_.assign(rows.size(), false);
    seen_.assign(rows.size(), false);
    readRefusedCode_.assign(rows.size(), 0);
    programWords_.assign(rows.size(), {});
    programOnce_.assign(rows.size(), false);
    // The unit comes only every sixth pass: read back after a restore only when it was written.
    bool unitWritten = false;
    for (const Planned& p : plan_)
        unitWritten = unitWritten || (p.d.spec && p.d.spec->block == BlockId::TemperatureUnit);
    // If the level turns out to be above 0 later on, DropUnreadableUnit takes the unit off the
    // list again.
    const bool unitWanted = s_.model.accessLevel.value == 0 && (round_ == 0 || unitWritten);
    for (const ParameterSpec& p : Parameters()) {
        if (p.block == BlockId::TemperatureUnit && !unitWanted) continue;
        required_[RowIndex(RowOf(p.block))] = true;
    }
    for (const PollBlock& row : rows)
        if (row.decoder == BlockDecoder::Program ||
            (withCalibration_ && row.decoder == BlockDecoder::Calibration))
            required_[RowIndex(row)] = true;
    // Counted from the flags and not summed up in the loops above, because several parameters can
    // share one block.
    requiredCount_ = static_cast<int>(std::count(required_.begin(), required_.end(), true));
    seenCount_ = 0;
    MovedOn();
    // Set in any case, while RaiseFlags leaves the pattern flags alone as long as bProgramRead is
    // on: a read already under way is asked to start again.
    s_.poll.bProgramRead = true;
    s_.poll.bProgramReadStart = true;
    RaiseFlags();
    Touch();
    Tell(Text("Reading"));
}

// Asks for a whole group as long as one of its wanted blocks is missing, and leaves groups that
// are complete alone.
void BackupSession::RaiseFlags() {
    // A block whose reply was lost comes round again in the next pass that asks for its group.
    bool params = false, program = false, calib = false;
    for (std::size_t i = 0; i < required_.size(); ++i) {
        if (!required_[i] || seen_[i]) continue;
        switch (PollBlocks()[i].decoder) {
            case BlockDecoder::Parameters:
                params = true;
                break;
            case BlockDecoder::Program:
                program = true;
                break;
            case BlockDecoder::Calibration:
                calib = true;
                break;
            default:
                break;
        }
    }
    if (params) s_.poll.bScanParams = true;
    if (calib) s_.poll.bScanCalib = true;
    // The start flag goes up again only after bProgramRead has dropped; otherwise each decoded
    // block would ask for a new start.
    if (program && !s_.poll.bProgramRead) {
        s_.poll.bProgramRead = true;
        s_.poll.bProgramReadStart = true;
    }
}

bool BackupSession::Complete() const {
    return seenCount_ == requiredCount_;
}

// Drives both active phases: while reading it ticks off blocks, while writing it is the occasion
// to retry a write the queue had no room for.
void BackupSession::OnBlockDecoded(const PollBlock& block, const ControllerModel& model) {
    if (job_ == Job::None) return;
    if (phase_ == Phase::Writing) {
        // The queue held another plain write when ours was due: try again now.
        if (!outstanding_ && !cancelling_) QueueNext();
        return;
    }
    if (phase_ != Phase::Reading) return;
    // The controller answered: the wait for an answer starts again, even when this block is not one
    // still wanted. On a noisy line a pattern block may take several tries of three seconds each.
    Touch();
    // The vectors are indexed by table row, so a block from elsewhere must stop here, before
    // RowIndex.
    if (!IsRow(block)) return;
    const std::size_t i = RowIndex(block);
    if (!required_[i] || seen_[i]) return;
    if (block.decoder == BlockDecoder::Program) {
        std::array<uint16_t, 8> words{};
        for (int k = 0; k < 8; ++k) {
            const Stamped<uint16_t>* r = model.Register(static_cast<uint16_t>(block.reg + k));
            words[static_cast<std::size_t>(k)] = r ? r->value : 0;
        }
        // Two reads in a row that agree, as the schedule asks of a pattern block.
        const bool confirmed = programOnce_[i] && programWords_[i] == words;
        // Only the first read of a pattern block counts as progress. If reads that keep
        // disagreeing counted too, the idle check in OnLivePass would be put off again and again.
        if (!programOnce_[i]) MovedOn();
        // A read that disagrees becomes the one the next must match: the reads A, B, B confirm B
        // at the third.
        programWords_[i] = words;
        programOnce_[i] = true;
        if (!confirmed) return;
    }
    // From here on further replies for this row are passed over, so seenCount_ goes up once a
    // block.
    seen_[i] = true;
    ++seenCount_;
    MovedOn();
    Touch();
    Tell(Text("Reading"));
    if (!Complete()) {
        RaiseFlags();
        return;
    }
    ReadingDone();
}

// Gives up on a reading that cannot end although the controller answers. The access level is not
// tested while writing, but it counts again as soon as the read-back begins.
void BackupSession::OnLivePass(const ControllerModel& model) {
    if (job_ == Job::None) return;
    // Above level 1 the controller's poll skips the parameter block: there is nothing to back up from.
    if (model.accessLevel.at.Known() && model.accessLevel.value > 1 && phase_ != Phase::Writing) {
        Fail(Text("Locked").arg(model.accessLevel.value));
        return;
    }
    if (phase_ != Phase::Reading) return;
    DropUnreadableUnit(model);
    if (job_ == Job::None || phase_ != Phase::Reading) return;  // that was the last block wanted
    // The stall timer cannot catch this case, as replies for other blocks keep restarting it. Both
    // bounds must be reached: quick passes alone do not end the job before stallMs has gone by
    // without progress.
    if (++idlePasses_ >= kIdlePasses && sinceMoved_.elapsed() >= stallMs) {
        FailNotRead();
        return;
    }
    RaiseFlags();
}

// Marks progress towards the wanted blocks, unlike Touch(), which any decoded block calls while
// reading.
void BackupSession::MovedOn() {
    idlePasses_ = 0;
    sinceMoved_.start();
}

void BackupSession::DropUnreadableUnit(const ControllerModel& model) {
    // The unit is read only at access level 0 (above it the alternate pass reads the set values in its
    // place): a job begun before the level was known, or the level changed since, does not wait for it.
    if (!model.accessLevel.at.Known() || model.accessLevel.value == 0) return;
    const std::size_t i = RowIndex(RowOf(BlockId::TemperatureUnit));
    if (!required_[i] || seen_[i]) return;
    // The flag and the count have to change together, since Complete() compares nothing but the
    // counts. If the unit was the last block missing, the reading ends right here.
    required_[i] = false;
    --requiredCount_;
    Tell(Text("Reading"));
    if (Complete()) ReadingDone();
}

// Builds two lists from the blocks still missing: the names go into the reason in one sentence,
// the lines with register and refusal code into the details.
void BackupSession::FailNotRead() {
    QStringList names, lines;
    for (std::size_t i = 0; i < required_.size(); ++i) {
        if (!required_[i] || seen_[i]) continue;
        const PollBlock& row = PollBlocks()[i];
        QString name;
        switch (row.id) {
            case BlockId::ProgMaxSteps:
                name = Text("PatternLastSteps");
                break;
            case BlockId::ProgExecCounts:
                name = Text("PatternCounts");
                break;
            case BlockId::ProgLinks:
                name = Text("PatternLinks");
                break;
            case BlockId::ProgSetValues:
                name = Text("PatternSetValues").arg(row.index);
                break;
            case BlockId::ProgTimes:
                name = Text("PatternTimes").arg(row.index);
                break;
            case BlockId::Calibration:
                name = Text("CalibrationValue");
                break;
            default:
                // A parameter block: the settings the file takes from it.
                for (const ParameterSpec& p : Parameters()) {
                    if (p.block != row.id) continue;
                    // Used only for its What(); with channel and alarm left at 0 it names the
                    // setting alone.
                    Difference d;
                    d.spec = &p;
                    name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + d.What();
                }
                break;
        }
        names << name;
        // Code 0 means that no refusal was noted: the block just did not come in.
        const int code = i < readRefusedCode_.size() ? readRefusedCode_[i] : 0;
        lines << (code != 0 ? Text("NotReadRefusedLine").arg(name, Hex(row.reg)).arg(code)
                            : Text("NotReadLine").arg(name, Hex(row.reg)));
    }
    Fail(Text("NotAllRead").arg(names.join(QStringLiteral("; "))), lines);
}

// Ends the job in any phase, also while the operator is being asked; AfterFirstReading looks at
// job_ again for that reason.
void BackupSession::OnConnectionChanged(const ControllerModel& model) {
    if (job_ != Job::None && !model.Connected()) Fail(Text("ConnectionLost"));
}

// Parameters come from the model's registers, pattern words from the session's own confirmed
// copies.
ControllerImage BackupSession::Image() const {
    const ControllerModel& m = s_.model;
    ControllerImage img;
    img.firmwareWord = m.firmwareVersion.value;
    img.channels = m.channelCount;
    img.address = address_ ? address_() : 1;
    img.date = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const ParameterSpec& p : Parameters()) {
        // lastImage_ still holds the reading before this one, because ReadingDone replaces it only
        // after this method has returned. In a first reading it is empty, so a unit that could not
        // be read is simply absent from the image. After a change of layout the old values are not
        // carried over.
        if (!seen_[RowIndex(RowOf(p.block))]) {
            // Not read again after a restore (nothing was written there): as read before.
            for (const FileValue& v : lastImage_.values)
                if (v.spec == &p && lastImage_.channels == img.channels) img.values.push_back(v);
            continue;
        }
        // Leaves out places the layout lacks and registers the model holds no value for, so the
        // image never shows a made-up word for a parameter.
        const auto add = [&](int channel, int alarm) {
            const auto slot = SlotOffset(p, img.channels, channel, alarm);
            if (!slot) return;
            const Stamped<uint16_t>* r = m.Register(static_cast<uint16_t>(p.readBase + *slot));
            if (r) img.values.push_back({&p, channel, alarm, r->value});
        };
        if (p.scope == Scope::Controller) {
            add(0, 0);
            continue;
        }
        for (int c = 1; c <= img.channels; ++c) {
            if (p.scope == Scope::Channel) {
                add(c, 0);
            } else {
                for (int a = 1; a <= AlarmsPerChannel(img.channels); ++a)
                    add(c, a);
            }
        }
    }
    // The pattern words in upload order, from the confirmed reads of the 19 blocks.
    const auto wordAt = [&](uint16_t reg) -> uint16_t {
        // A pattern block covers 8 registers from row.reg on, and the word is found by its
        // distance from there. A register in none of the blocks gives 0.
        for (std::size_t i = 0; i < required_.size(); ++i) {
            const PollBlock& row = PollBlocks()[i];
            if (row.decoder == BlockDecoder::Program && reg >= row.reg && reg < row.reg + 8)
                return programWords_[i][static_cast<std::size_t>(reg - row.reg)];
        }
        return 0;
    };
    for (int pos = 0; pos < kPatternWords; ++pos) {
        uint16_t reg = 0;
        // The first 24 words lie in a row from 0x4668. After that set values start at 0x2000 and
        // times at 0x2080, eight registers a pattern. Position 47 gives k = 23, pattern 1, step 3,
        // odd: 0x2080 + 8 + 3 = 0x208B.
        if (pos < 24) {
            reg = static_cast<uint16_t>(0x4668 + pos);
        } else {
            const int k = pos - 24;
            const int pattern = k / 16, step = (k % 16) / 2;
            reg = static_cast<uint16_t>((k % 2 == 0 ? 0x2000 : 0x2080) + 8 * pattern + step);
        }
        img.patterns[static_cast<std::size_t>(pos)] = wordAt(reg);
    }
    if (withCalibration_) {
        // One register a row is taken, the first of the block; one without a value is left out.
        for (const PollBlock& row : PollBlocks())
            if (row.decoder == BlockDecoder::Calibration)
                if (const Stamped<uint16_t>* r = m.Register(row.reg))
                    img.calibration.push_back({row.reg, r->value});
    }
    img.Sort();
    return img;
}

// Reached when the last wanted block is in, or when the unit was the last one missing and has been
// dropped.
void BackupSession::ReadingDone() {
    // What was read must still stand: a controller that stopped answering meanwhile has no backup.
    if (s_.model.IsStale(BlockId::FirmwareVersion) || s_.model.IsStale(BlockId::MeasuredValues)) {
        Fail(Text("NoAnswerReading"));
        return;
    }
    // Keep this order: Image() takes values that were not read again from the old lastImage_.
    lastImage_ = Image();
    stall_.stop();
    switch (job_) {
        case Job::Backup: {
            Outcome o;
            o.ok = true;
            o.image = lastImage_;
            // Above access level 0 the unit is not read: the file's temperatures carry no unit.
            const bool unit = o.image.Find(FindParameter(QStringLiteral("temperature_unit")), 0, 0);
            o.summary = Text(unit ? "BackupDone" : "BackupDoneNoUnit")
                            .arg(o.image.values.size())
                            .arg(kPatternWords)
                            .arg(o.image.channels)
                            .arg(FirmwareText(o.image.firmwareWord));
            Finish(std::move(o));
            return;
        }
        case Job::Compare: {
            Outcome o;
            o.image = lastImage_;
            // To be noted before the identity fills the map: channels left out by the operator's
            // own map do not make the compare partial, channels missing from the file's layout do.
            const bool ownMap = !map_.targets.empty();
            if (!ownMap) map_ = ChannelMap::Identity(file_.channels, lastImage_.channels);
            bool partial = false;
            o.mismatches = CompareNotes(file_, lastImage_, map_, ownMap, &partial);
            o.differences = Compare(file_, lastImage_, map_);
            // No difference is not enough. A file of 4 channels can agree in all it holds with a
            // controller of 8, which is then reported as partial.
            o.ok = o.differences.empty() && !partial;
            if (!o.differences.empty())
                o.summary = Text("CompareDiffers").arg(o.differences.size());
            else
                o.summary = partial ? Text("ComparePartial") : Text("CompareSame");
            o.details = o.mismatches;
            for (const Difference& d : o.differences)
                o.details << Text("DiffLine").arg(d.What(), d.FileText(), d.ControllerText());
            Finish(std::move(o));
            return;
        }
        case Job::Restore:
            // round_ is 0 until StartRound raises it, so the first reading leads to the question
            // and the plan, and a later one is the read-back of a round.
            if (round_ == 0) {
                // Ask outside the reply handling: the schedule finishes this reply first.
                phase_ = Phase::Confirming;
                QTimer::singleShot(0, [this] { AfterFirstReading(); });
            } else {
                FinishRestore();
            }
            return;
        case Job::None:
            return;
    }
}

// Runs from the event loop, and by then the job may have been cancelled, have lost its connection
// or have given way to another one. Job and phase are therefore tested first.
void BackupSession::AfterFirstReading() {
    if (job_ != Job::Restore || phase_ != Phase::Confirming) return;
    if (map_.targets.empty()) map_ = ChannelMap::Identity(file_.channels, lastImage_.channels);
    // Possible only now, with the controller's channel count read, and still ahead of any write.
    const QString mapError = CheckChannelMap(map_, file_.channels, lastImage_.channels);
    if (!mapError.isEmpty()) {
        Fail(mapError + QLatin1Char(' ') + Text("NothingWritten"));
        return;
    }
    mismatches_ = Mismatches(file_, lastImage_, map_);
    // Without a confirmMismatches callback the restore goes on; the mismatches then appear in the
    // outcome only. No stall timer runs while the question is open, as ReadingDone has stopped it.
    if (!mismatches_.isEmpty() && confirmMismatches && !confirmMismatches(mismatches_)) {
        Fail(Text("RestoreDeclined"));
        return;
    }
    if (job_ != Job::Restore) return;  // cancelled or disconnected while asking
    StartRound(Compare(file_, lastImage_, map_));
}

// Rounds count from 1. Differences without a place on the controller stay out of the plan;
// FinishRestore finds them again by comparing and gives them their own line.
void BackupSession::StartRound(std::vector<Difference> writes) {
    ++round_;
    plan_.clear();
    for (Difference& d : writes)
        if (d.writable) plan_.push_back({d});
    next_ = 0;
    outstanding_ = false;
    // Must be false before the exit for an empty plan, so that FinishRestore cannot start a
    // further round from there. A file equal to the controller takes this way and ends with 0
    // written.
    roundAcknowledged_ = false;
    if (plan_.empty()) {
        FinishRestore();
        return;
    }
    phase_ = Phase::Writing;
    Touch();
    QueueNext();
}

// Keeps one write in the queue at a time: the next is sent from WriteEnded. If the queue is taken,
// outstanding_ stays false and OnBlockDecoded calls this again.
void BackupSession::QueueNext() {
    if (next_ >= plan_.size()) {
        BeginReading();  // read everything back after the last write's acknowledgement
        return;
    }
    const Difference& d = plan_[next_].d;
    outstanding_ = QueueControllerWrite(s_, d.writeReg, d.fileWord);
    if (outstanding_) Tell(Text("Writing"));
}

// An acknowledgement alone does not make the restore good; the word read back afterwards decides.
void BackupSession::WriteAcknowledged(uint16_t reg, uint16_t value) {
    WriteEnded(reg, value, true, 0);
}

// Keeps the last code for the failure text. The block stays wanted and the job goes on, since a
// later try may bring it. Before the first job the vector is empty, hence the test of the size.
void BackupSession::ReadRefused(const PollBlock& block, int code) {
    const std::size_t i = RowIndex(block);
    if (i < readRefusedCode_.size()) readRefusedCode_[i] = code;
}

void BackupSession::WriteRefused(uint16_t reg, uint16_t value, int code) {
    WriteEnded(reg, value, false, code);
}

// A refusal does not stop the restore: it is noted, and the next value is sent.
void BackupSession::WriteEnded(uint16_t reg, uint16_t value, bool acknowledged, int code) {
    if (job_ != Job::Restore || phase_ != Phase::Writing || !outstanding_ || next_ >= plan_.size()) return;
    Planned& p = plan_[next_];
    if (p.d.writeReg != reg || p.d.fileWord != value) return;  // someone else's write
    p.state = acknowledged ? Planned::State::Acknowledged : Planned::State::Refused;
    p.code = code;
    // Kept by register across rounds, so a write refused in round 1 and acknowledged in round 2
    // ends with code 0 and no longer counts as refused.
    lastCode_[reg] = code;
    if (acknowledged) {
        // A set, so a register written in two rounds counts once in the report.
        written_.insert(reg);
        roundAcknowledged_ = true;
    }
    outstanding_ = false;
    // Moved on before the test for a cancel, so that the report and Finish do not take this write
    // for one still waiting.
    ++next_;
    if (cancelling_) {
        Fail(Text("Cancelled"));
        return;
    }
    Touch();
    QueueNext();
}

// Judges the restore by comparing the file with the image just read back, not by the
// acknowledgements.
void BackupSession::FinishRestore() {
    std::vector<Difference> remaining = Compare(file_, lastImage_, map_);
    bool anyWritable = false;
    for (const Difference& d : remaining)
        anyWritable = anyWritable || d.writable;
    // One write can change what the controller takes for another (the input type moves the range, the
    // range bounds the set value): write again what is still different while the last round moved on.
    if (anyWritable && roundAcknowledged_ && round_ < kRounds) {
        StartRound(std::move(remaining));
        return;
    }
    Outcome o;
    o.image = lastImage_;
    o.mismatches = mismatches_;
    o.written = static_cast<int>(written_.size());
    int refused = 0, unverified = 0, noPlace = 0;
    for (const Difference& d : remaining) {
        // A place the controller lacks is sorted out before the code is used, because its writeReg
        // is only a base register and may belong to another value.
        const auto code = lastCode_.find(d.writeReg);
        if (!d.writable) {
            ++noPlace;
            o.details << Text("NoPlaceLine").arg(d.What());
        } else if (code != lastCode_.end() && code->second != 0) {
            ++refused;
            o.details << Text("RefusedLine").arg(d.What(), Hex(d.writeReg)).arg(code->second);
        } else {
            // No refusal stands against it, yet the controller holds another word or none was
            // read.
            ++unverified;
            o.details
                << Text("NotVerifiedLine").arg(d.What(), Hex(d.writeReg), d.FileText(), d.ControllerText());
        }
    }
    o.differences = std::move(remaining);
    o.ok = o.differences.empty();
    o.summary = o.ok ? Text("RestoreDone").arg(o.written)
                     : Text("RestoreIncomplete").arg(o.written).arg(refused).arg(unverified).arg(noPlace);
    Finish(std::move(o));
}

// Ends the job with a reason. Before the first round the reason is the whole summary; after that
// the report also lists the values of the current plan that were not acknowledged.
void BackupSession::Fail(const QString& why, const QStringList& notRead) {
    Outcome o;
    o.ok = false;
    o.image = lastImage_;
    o.mismatches = mismatches_;
    o.written = static_cast<int>(written_.size());
    o.details = notRead;
    if (job_ == Job::Restore && round_ > 0) {
        // Never a silent partial restore: what went in and what did not.
        const bool unanswered = outstanding_ && OnTheLine();
        // A value is refused, on the line without an answer, or not sent. Only the entry at next_
        // can be the unanswered one, as the plan is sent one by one.
        for (std::size_t i = 0; i < plan_.size(); ++i) {
            const Planned& p = plan_[i];
            if (p.state == Planned::State::Acknowledged) continue;
            if (p.state == Planned::State::Refused)
                o.details << Text("RefusedLine").arg(p.d.What(), Hex(p.d.writeReg)).arg(p.code);
            else if (unanswered && i == next_)
                o.details << Text("UnansweredLine").arg(p.d.What(), Hex(p.d.writeReg));
            else
                o.details << Text("NotWrittenLine").arg(p.d.What(), Hex(p.d.writeReg));
        }
        o.summary = Text("RestoreBroken").arg(why).arg(o.written);
    } else {
        o.summary = why;
    }
    Finish(std::move(o));
}

// Nothing in the session is touched after onFinished, so a job started from the callback is not
// disturbed.
void BackupSession::Finish(Outcome outcome) {
    stall_.stop();
    // Taken before the phase is reset, since the step below depends on it.
    const bool wasWriting = phase_ == Phase::Writing && outstanding_;
    job_ = Job::None;
    phase_ = Phase::Idle;
    // A write of ours still queued and not yet sent is taken back.
    if (wasWriting && next_ < plan_.size()) {
        // Ours is recognised by register and value, so an operator's waiting write stays. A write
        // already begun cannot be taken back; its answer comes after the job has ended, and
        // WriteEnded drops it.
        const WriteRequest* w = s_.writes.Find(WriteKind::Plain);
        const bool ours = w && w->reg == plan_[next_].d.writeReg && w->Value() == plan_[next_].d.fileWord;
        if (ours && !(w == s_.writes.Active() && s_.writes.Begun())) s_.writes.Take(WriteKind::Plain);
    }
    outstanding_ = false;
    cancelling_ = false;
    if (onFinished) onFinished(outcome);
}

}  // namespace krv::backup
