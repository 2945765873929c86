#include "collect/line_poller.h"

#include <QLoggingCategory>
#include <algorithm>

#include "model/param_decoder.h"
#include "model/poll_blocks.h"
#include "model/register_map.h"
#include "model/status_decoder.h"

Q_LOGGING_CATEGORY(lcCollect, "krv.collect", QtInfoMsg)

namespace krv::collect {

namespace {

constexpr int kLiveLast = steps::kPasswordFirst - 1;
constexpr int kParamLast = steps::kCalibFirst - 1;
// The access level of a locked controller: no set value may be changed there (the window hides every
// entry), so none is written from the plant either.
constexpr int kAccessLevelLocked = 4;

PassKey PassOf(const AppState& s) {
    return {s.poll.bAltPass, s.poll.iAltIndex, s.poll.iAccessLevel};
}

void Store(AppState& s, const TransactionResult& r) {
    std::copy_n(r.words.begin(), r.count, s.poll.RegValues.begin());
}

}  // namespace

QString VersionText(uint16_t word) {
    const QString minor = QString::number(word % 256, 16).toUpper().rightJustified(2, u'0');
    return QString::number(word / 256) + QLatin1Char('.') + minor;
}

QString ExceptionWords(int code) {
    switch (code) {
        case 1:
            return QStringLiteral("the controller does not know the request (exception 1)");
        case 2:
            return QStringLiteral("the controller has no such register (exception 2)");
        case 3:
            return QStringLiteral("the controller refused the value (exception 3)");
        case 4:
            return QStringLiteral("the controller failed to carry it out (exception 4)");
        default:
            return QStringLiteral("the controller refused it (exception %1)").arg(code);
    }
}

bool Station::Stale() const {
    const ControllerModel& model = state_.model;
    if (!model.Connected()) return true;
    bool anyAsked = false;
    for (const PollBlock& b : PollBlocks()) {
        if (b.decoder != BlockDecoder::Live || !asked_[static_cast<size_t>(b.id)]) continue;
        anyAsked = true;
        if (model.IsStale(b.id)) return true;
    }
    return !anyAsked;
}

LinePoller::LinePoller(const LineConfig& config, QObject* parent)
    : QObject(parent), config_(config), line_(config.port, config.settings, config.ascii, config.timeoutMs) {
    for (const StationConfig& sc : config.stations)
        stations_.push_back(std::make_unique<Station>(config.name, sc.address));
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, [this] { NextVisit(); });
    line_.onLost = [this](const QString& reason) { PortLost(reason); };
    line_.onOpened = [this] { PortOpened(); };
    line_.onEcho = [this] {
        if (onProblem)
            onProblem(
                QStringLiteral("line %1: port %2 hands every request back (an adapter's local echo): the "
                               "echo is passed over, the controllers' replies behind it taken")
                    .arg(config_.name, config_.port));
    };
    clock_.start();
}

int64_t LinePoller::Now() const {
    return clock_.elapsed();
}

Station* LinePoller::Find(int address) {
    for (auto& s : stations_)
        if (s->Address() == address) return s.get();
    return nullptr;
}

void LinePoller::Start() {
    running_ = true;
    NextVisit();
}

void LinePoller::Stop() {
    if (visiting_ && (current_.kind == ItemKind::Write || current_.kind == ItemKind::ReadBack) &&
        onSetResult) {
        SetResult res;
        res.request = current_.set;
        res.error = QStringLiteral(
            "the collector stopped before the write was confirmed; it may have reached the "
            "controller");
        onSetResult(*visiting_, res);
        // That answer stands for the request: its read-back, still in the plan, gets none.
        if (current_.kind == ItemKind::Write && !plan_.empty() && plan_.front().kind == ItemKind::ReadBack)
            plan_.pop_front();
    }
    FailPlannedWrites(QStringLiteral("the collector is stopping"));
    running_ = false;
    wake_.stop();
    line_.Close();
    for (auto& s : stations_)
        FailWrites(*s, QStringLiteral("the collector is stopping"));
}

void LinePoller::QueueSet(Station& station, const SetRequest& request) {
    if (!station.online_ || !running_) {
        SetResult r;
        r.request = request;
        r.error = QStringLiteral("station %1 on line %2 is not answering")
                      .arg(station.Address())
                      .arg(station.Line());
        if (onSetResult) onSetResult(station, r);
        return;
    }
    const Stamped<int>& level = station.Model().accessLevel;
    if (level.at.Known() && level.value == kAccessLevelLocked) {
        SetResult r;
        r.request = request;
        r.error = QStringLiteral("the controller is locked (access level 4); unlock it to change set values");
        if (onSetResult) onSetResult(station, r);
        return;
    }
    station.writes_.push_back(request);
}

void LinePoller::FailWrites(Station& s, const QString& why) {
    while (!s.writes_.empty()) {
        SetResult r;
        r.request = s.writes_.front();
        s.writes_.pop_front();
        r.error = why;
        if (onSetResult) onSetResult(s, r);
    }
}

bool LinePoller::TryAgainLater(SetRequest& request) {
    // A lost reply on a noisy line is no refusal: the write (setting the same value twice is harmless)
    // or its read-back is tried again at the station's next visit, a few times, before it is answered
    // as unanswered.
    return ++request.unanswered < kSetTries;
}

void LinePoller::FailPlannedWrites(const QString& why) {
    // The writes of the visit under way, taken from the station's queue: each still gets its answer
    // (each request has one read-back in the plan, after its write when that is still to go).
    for (const Item& left : plan_)
        if (left.kind == ItemKind::ReadBack && visiting_) {
            SetResult res;
            res.request = left.set;
            res.error = why;
            if (onSetResult) onSetResult(*visiting_, res);
        }
    plan_.clear();
}

void LinePoller::SetOnline(Station& s, bool online) {
    if (s.online_ == online) return;
    s.online_ = online;
    s.misses_ = 0;
    // Offline is told as such; not answering at all is told again only after an answer.
    s.silenceTold_ = !online;
    s.wrongReply_.clear();
    if (online) {
        // As at a connect: the layout is found again, everything is read afresh.
        AppState& st = s.state_;
        st.poll.iChannelCount = 8;
        st.poll.bAltPass = false;
        st.poll.iAltIndex = 0;
        st.poll.bScanParams = true;
        st.live.bNoGroupB = false;
        st.live.bShortLayout = false;
        s.versionKnown_ = false;
        s.layoutFound_ = false;
        s.readingParams_ = false;
        std::fill(s.asked_.begin(), s.asked_.end(), false);
        st.model.ConnectionOpened();
    } else {
        s.nextProbeMs_ = Now() + config_.retryMs;
        s.state_.model.ConnectionClosed();
        FailWrites(s,
                   QStringLiteral("station %1 on line %2 stopped answering").arg(s.Address()).arg(s.Line()));
    }
    if (onOnline) onOnline(s, online);
}

void LinePoller::PortOpened() {
    portOpened_ = true;
    // Told once the port has carried a request (ItemDone): a device server whose serial side is gone
    // takes each connection and drops it at once, which is no port open again.
    reopened_ = portReported_;
}

void LinePoller::PortLost(const QString& reason) {
    // A server's dial fails after Open has returned. Until the port is open again it is not told again:
    // a device server that is switched off refuses every retry.
    if (!portReported_ && onProblem)
        onProblem((portOpened_ ? QStringLiteral("line %1: port %2 lost: %3")
                               : QStringLiteral("line %1: port %2 cannot be opened: %3"))
                      .arg(config_.name, config_.port, reason));
    portReported_ = true;
    reopened_ = false;
    for (auto& s : stations_)
        SetOnline(*s, false);
    // Lost between two visits, the next one is already due at once: a device server that takes the
    // connection and drops it again would be dialled many times a second.
    if (running_ && !line_.Busy()) wake_.start(std::min(config_.retryMs, 2000));
}

void LinePoller::NextVisit() {
    if (!running_ || line_.Busy()) return;
    if (!line_.IsOpen()) {
        portOpened_ = false;
        if (!line_.Open()) {
            if (!portReported_ && onProblem)
                onProblem(QStringLiteral("line %1: port %2 cannot be opened: %3")
                              .arg(config_.name, config_.port, line_.Problem()));
            portReported_ = true;
            wake_.start(std::min(config_.retryMs, 2000));
            return;
        }
        for (auto& s : stations_)
            s->nextProbeMs_ = 0;  // try every station at once
    }
    const int64_t now = Now();
    int64_t soonest = INT64_MAX;
    for (size_t n = 0; n < stations_.size(); ++n) {
        Station& s = *stations_[(cursor_ + n) % stations_.size()];
        if (s.online_ || s.nextProbeMs_ <= now) {
            cursor_ = (cursor_ + n + 1) % stations_.size();
            PlanVisit(s);
            RunItem();
            return;
        }
        soonest = std::min(soonest, s.nextProbeMs_);
    }
    // Every station is silent and none is due: sleep until the first is.
    wake_.start(static_cast<int>(std::clamp<int64_t>(soonest - now, 1, config_.retryMs)));
}

void LinePoller::PlanVisit(Station& s) {
    visiting_ = &s;
    plan_.clear();
    if (!s.online_) {
        plan_.push_back(Item{ItemKind::Probe, 0, {}});
        return;
    }
    while (!s.writes_.empty()) {
        if (!s.writes_.front().acknowledged) plan_.push_back(Item{ItemKind::Write, 0, s.writes_.front()});
        plan_.push_back(Item{ItemKind::ReadBack, 0, s.writes_.front()});
        s.writes_.pop_front();
    }
    if (!s.versionKnown_) plan_.push_back(Item{ItemKind::Version, 0, {}});
    for (int step = steps::kLiveFirst; step <= kLiveLast; ++step)
        plan_.push_back(Item{ItemKind::Live, step, {}});
    if (!s.readingParams_ && s.state_.poll.bScanParams) {
        qCDebug(lcCollect, "line %s station %d: parameters read again", qPrintable(config_.name),
                s.Address());
        s.readingParams_ = true;
        s.state_.poll.bScanParams = false;
        s.paramStep_ = steps::kParamFirst;
    }
    if (s.readingParams_)
        for (int n = 0; n < kParamStepsPerVisit && s.paramStep_ + n <= kParamLast; ++n)
            plan_.push_back(Item{ItemKind::Param, s.paramStep_ + n, {}});
}

void LinePoller::RunItem() {
    Station& s = *visiting_;
    if (plan_.empty()) {
        EndVisit(true);
        return;
    }
    current_ = plan_.front();
    plan_.pop_front();
    AppState& st = s.state_;
    Transaction t;
    t.address = s.Address();
    switch (current_.kind) {
        case ItemKind::Probe:
        case ItemKind::Version: {
            const PollBlock& block = RowOf(BlockId::FirmwareVersion);
            t.reg = block.reg;
            t.countOrValue = 1;
            if (current_.kind == ItemKind::Version) st.model.BlockRequested(block);
            break;
        }
        case ItemKind::Live:
        case ItemKind::Param: {
            // The block is chosen when it is sent: the pass may have turned at step 5.
            const PollBlock& block = PollBlockAt(current_.step, PassOf(st));
            t.reg = block.reg;
            t.countOrValue = RequestCount(block, st.poll.iChannelCount);
            st.model.BlockRequested(block);
            s.asked_[static_cast<size_t>(block.id)] = true;
            break;
        }
        case ItemKind::Write:
            t.write = true;
            t.reg = static_cast<uint16_t>(reg::kSetValueWrite + current_.set.channel - 1);
            t.countOrValue = current_.set.word;
            st.model.WriteRequested();
            break;
        case ItemKind::ReadBack:
            t.reg = static_cast<uint16_t>(reg::kSetValue + current_.set.channel - 1);
            t.countOrValue = 1;
            break;
    }
    ++transactions_;
    line_.Start(t, [this](const TransactionResult& r) { ItemDone(r); });
}

void LinePoller::ItemDone(const TransactionResult& r) {
    if (!running_ || !visiting_) return;
    Station& s = *visiting_;
    AppState& st = s.state_;
    if (r.outcome == modbus::ReplyOutcome::TimedOut) ++timeouts_;
    // Answered, or waited for in full with the connection up: the port is open again.
    if (reopened_ && (r.Answered() || r.outcome == modbus::ReplyOutcome::TimedOut)) {
        reopened_ = false;
        portReported_ = false;
        if (onProblem)
            onProblem(QStringLiteral("line %1: port %2 open again").arg(config_.name, config_.port));
    }
    if (!r.Answered())
        qCDebug(lcCollect, "line %s station %d: request %d (step %d) %s after %lld ms",
                qPrintable(config_.name), s.Address(), static_cast<int>(current_.kind), current_.step,
                modbus::OutcomeName(r.outcome), static_cast<long long>(r.elapsedMs));
    const bool answered = r.Answered();
    if (!answered && r.outcome != modbus::ReplyOutcome::TimedOut &&
        r.outcome != modbus::ReplyOutcome::Cancelled)
        s.wrongReply_ = QLatin1String(modbus::OutcomeName(r.outcome)) + QStringLiteral(": ") +
                        QString::fromStdString(r.why);
    if (answered) {
        s.lastAnswerMs_ = Now();
        s.misses_ = 0;
        if (!s.online_) SetOnline(s, true);
        st.model.ReplyAccepted();
    }
    const bool accepted = r.outcome == modbus::ReplyOutcome::Accepted;
    std::optional<SetRequest> retry;  // tried again at the next visit, ahead of the writes not come to
    switch (current_.kind) {
        case ItemKind::Probe:
            // The station is back (or there for the first time): its visit goes on next round.
            if (answered) plan_.clear();
            if (!answered && r.outcome != modbus::ReplyOutcome::Cancelled && !s.silenceTold_ && onNoAnswer) {
                s.silenceTold_ = true;
                onNoAnswer(
                    QStringLiteral("station %1 on line %2 does not answer%3")
                        .arg(s.Address())
                        .arg(config_.name,
                             s.wrongReply_.isEmpty()
                                 ? QString()
                                 : QStringLiteral(": a reply came, but no answer (%1)").arg(s.wrongReply_)));
            }
            break;
        case ItemKind::Version:
            if (accepted) {
                const PollBlock& block = RowOf(BlockId::FirmwareVersion);
                Store(st, r);
                st.model.firmwareVersion = {r.words[0], st.model.BeginBlock(block)};
                st.model.BlockDecoded(block, st.poll.RegValues.data(), 1);
                s.versionKnown_ = true;
            } else if (answered) {
                s.versionKnown_ = true;  // refused: not asked again this connection
            }
            break;
        case ItemKind::Live: {
            const PollBlock& block = PollBlockAt(current_.step, PassOf(st));
            if (accepted) {
                const int count = RequestCount(block, st.poll.iChannelCount);
                const bool noGroupB = st.live.bNoGroupB;
                const bool shortLayout = st.live.bShortLayout;
                Store(st, r);
                DecodeLiveBlock(block, st);
                if (block.id == BlockId::MeasuredValues) {
                    // Another layout on a station that never fell silent long enough to go offline: a
                    // unit swapped in its place, whose firmware and parameters are its own.
                    if (s.layoutFound_ &&
                        (st.live.bNoGroupB != noGroupB || st.live.bShortLayout != shortLayout)) {
                        s.versionKnown_ = false;
                        s.readingParams_ = false;
                        st.poll.bScanParams = true;
                    }
                    s.layoutFound_ = true;
                }
                st.model.BlockDecoded(block, st.poll.RegValues.data(), count);
            } else if (answered) {
                // Refused: one register the controller lacks neither freezes the rotation (a refused
                // step 5 still turns the pass) nor holds back every pass (a refused access level ends it).
                st.model.BlockRefused(block);
                if (current_.step == StepOf(BlockId::ChangeIndicator)) {
                    if (st.poll.bAltPass)
                        st.poll.iAltIndex = st.poll.iAltIndex >= 2 ? 0 : st.poll.iAltIndex + 1;
                    st.poll.bAltPass = !st.poll.bAltPass;
                }
            }
            break;
        }
        case ItemKind::Param: {
            if (answered) {
                if (accepted) {
                    const PollBlock& block = PollBlockAt(current_.step, PassOf(st));
                    Store(st, r);
                    // The schedule here keeps its own account of the parameter pass: a change reported
                    // while it runs asks for another one, which the block's last step must not clear.
                    const bool again = st.poll.bScanParams;
                    DecodeParameterBlock(block, st);
                    st.poll.bScanParams = again;
                    st.model.BlockDecoded(block, st.poll.RegValues.data(), r.count);
                }
                s.paramStep_ = current_.step + 1;
                if (s.paramStep_ > kParamLast) s.readingParams_ = false;
            }
            break;
        }
        case ItemKind::Write: {
            if (!answered && r.outcome != modbus::ReplyOutcome::Cancelled) retry = current_.set;
            if (retry && TryAgainLater(*retry)) {
                // Its read-back goes with it.
                if (!plan_.empty() && plan_.front().kind == ItemKind::ReadBack) plan_.pop_front();
                break;
            }
            if (r.outcome == modbus::ReplyOutcome::Exception || !answered) {
                SetResult res;
                res.request = current_.set;
                // Unanswered, the write may still have been carried out: only its echo is missing.
                if (answered)
                    res.error = ExceptionWords(r.exceptionCode);
                else if (r.outcome == modbus::ReplyOutcome::Cancelled)
                    res.error =
                        QStringLiteral(
                            "the port of line %1 was lost before the write was confirmed; it may have "
                            "reached the controller")
                            .arg(config_.name);
                else
                    res.error =
                        QStringLiteral(
                            "no answer from station %1 to the write; it may have reached the controller")
                            .arg(s.Address());
                // Its read-back is not needed.
                if (!plan_.empty() && plan_.front().kind == ItemKind::ReadBack) plan_.pop_front();
                if (onSetResult) onSetResult(s, res);
            }
            if (answered) st.poll.bScanParams = true;  // the parameters are read again after a change
            break;
        }
        case ItemKind::ReadBack: {
            if (!answered && r.outcome != modbus::ReplyOutcome::Cancelled) {
                retry = current_.set;
                retry->acknowledged = true;
                if (TryAgainLater(*retry)) break;
            }
            SetResult res;
            res.request = current_.set;
            if (accepted) {
                res.readBack = r.words[0];
                res.ok = r.words[0] == current_.set.word;
                if (!res.ok)
                    res.error = QStringLiteral("the controller acknowledged %1 but holds %2")
                                    .arg(FormatRegValue(current_.set.word, 1), FormatRegValue(r.words[0], 1));
            } else {
                res.error = answered ? QStringLiteral("the set value could not be read back: %1")
                                           .arg(ExceptionWords(r.exceptionCode))
                                     : QStringLiteral("no answer when the set value was read back");
            }
            if (onSetResult) onSetResult(s, res);
            break;
        }
    }
    if (r.outcome == modbus::ReplyOutcome::Cancelled) {
        // The port went away; PortLost has said so.
        FailPlannedWrites(QStringLiteral("the port of line %1 was lost").arg(config_.name));
        visiting_ = nullptr;
        if (running_) wake_.start(std::min(config_.retryMs, 2000));
        return;
    }
    if (!answered) {
        // One time-out (or a broken reply) ends the visit: the rest of the line is not held back.
        // The writes this visit did not come to wait for the next one, in their order.
        std::deque<SetRequest> untried;
        if (retry && retry->unanswered < kSetTries) untried.push_back(*retry);
        for (const Item& left : plan_)
            if (left.kind == ItemKind::ReadBack) untried.push_back(left.set);  // one per request
        plan_.clear();
        s.writes_.insert(s.writes_.begin(), untried.begin(), untried.end());
        EndVisit(false);
        return;
    }
    RunItem();
}

void LinePoller::EndVisit(bool answered) {
    Station* s = visiting_;
    visiting_ = nullptr;
    if (s && !answered) {
        if (s->online_) {
            ++s->misses_;
            if (s->misses_ >= config_.offlineAfter) SetOnline(*s, false);
        } else {
            s->nextProbeMs_ = Now() + config_.retryMs;
        }
    }
    // From the event loop, so a long run of visits never deepens the stack.
    if (running_) wake_.start(0);
}

}  // namespace krv::collect
