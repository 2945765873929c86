#include "model/controller_model.h"

#include <algorithm>
#include <chrono>

namespace krv {

namespace {

size_t IndexOf(BlockId id) {
    return static_cast<size_t>(id);
}

// Blocks read in every pass (or in every pass of their kind): their own requests say whether they are
// answered. The others are read on demand. Asked at every request, so looked up once.
bool ReadEveryPass(BlockId id) {
    static const std::vector<bool> live = [] {
        std::vector<bool> v(static_cast<size_t>(kBlockIdCount), false);
        for (const PollBlock& b : PollBlocks())
            if (b.decoder == BlockDecoder::Live) v[IndexOf(b.id)] = true;
        return v;
    }();
    return live[IndexOf(id)];
}

}  // namespace

ControllerModel::ControllerModel()
    : misses_(static_cast<size_t>(kBlockIdCount), 0),
      refreshed_(static_cast<size_t>(kBlockIdCount), false),
      lastStale_(static_cast<size_t>(kBlockIdCount), true) {}

int64_t ControllerModel::NowMs() const {
    if (clock_.monotonicMs) return clock_.monotonicMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Stamp ControllerModel::StampNow() {
    const int64_t now = NowMs();
    if (passMonoMs_ < 0) {
        // The first value since the connection opened: take the wall clock now.
        passMonoMs_ = now;
        if (clock_.utcMs) {
            passUtcMs_ = clock_.utcMs();
        } else {
            using namespace std::chrono;
            passUtcMs_ = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        }
    }
    return {now, passUtcMs_ + (now - passMonoMs_)};
}

const Stamped<uint16_t>* ControllerModel::Register(uint16_t reg) const {
    const auto it = registers_.find(reg);
    return it == registers_.end() ? nullptr : &it->second;
}

const Stamped<uint16_t>* ControllerModel::Parameter(BlockId block, int slot) const {
    if (slot < 1 || slot > 8) return nullptr;
    return Register(static_cast<uint16_t>(RowOf(block).reg + slot - 1));
}

bool ControllerModel::IsStale(BlockId block) const {
    if (!connected_ || !refreshed_[IndexOf(block)] || unanswered_ >= kStaleMisses) return true;
    if (ReadEveryPass(block)) return misses_[IndexOf(block)] >= kStaleMisses;
    return IsStale(BlockId::MeasuredValues);
}

bool ControllerModel::AnyStale() const {
    return !connected_ || std::any_of(PollBlocks().begin(), PollBlocks().end(), [this](const PollBlock& b) {
        return b.decoder == BlockDecoder::Live && IsStale(b.id);
    });
}

std::vector<bool> ControllerModel::StaleSet() const {
    std::vector<bool> stale(static_cast<size_t>(kBlockIdCount));
    for (int i = 0; i < kBlockIdCount; ++i)
        stale[static_cast<size_t>(i)] = IsStale(static_cast<BlockId>(i));
    return stale;
}

void ControllerModel::NotifyFreshnessIfChanged() {
    // Called at every request: compare in place, build the new set only when something changed.
    // The controller falling silent counts as a change too, although on a connection it has never
    // answered every block was stale from the start: listeners can then tell that nothing answers.
    const bool silent = connected_ && unanswered_ >= kStaleMisses;
    bool changed = silent != lastSilent_;
    for (int i = 0; i < kBlockIdCount && !changed; ++i)
        changed = IsStale(static_cast<BlockId>(i)) != lastStale_[static_cast<size_t>(i)];
    if (!changed) return;
    lastSilent_ = silent;
    lastStale_ = StaleSet();
    for (ModelListener* l : listeners_)
        l->OnFreshnessChanged(*this);
}

void ControllerModel::AddListener(ModelListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void ControllerModel::RemoveListener(ModelListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void ControllerModel::ConnectionOpened() {
    connected_ = true;
    unanswered_ = 0;
    std::fill(misses_.begin(), misses_.end(), 0);
    std::fill(refreshed_.begin(), refreshed_.end(), false);
    passMonoMs_ = -1;
    lastSilent_ = false;
    // Nothing of this connection has been read yet: what the window still shows is the last
    // connection's, stale until its block comes in.
    lastStale_ = StaleSet();
    for (ModelListener* l : listeners_)
        l->OnConnectionChanged(*this);
}

void ControllerModel::ConnectionClosed() {
    if (!connected_) return;
    connected_ = false;
    lastSilent_ = false;
    lastStale_ = StaleSet();
    for (ModelListener* l : listeners_)
        l->OnConnectionChanged(*this);
}

void ControllerModel::BlockRequested(const PollBlock& block) {
    ++misses_[IndexOf(block.id)];
    ++unanswered_;
    NotifyFreshnessIfChanged();
}

void ControllerModel::WriteRequested() {
    ++unanswered_;
    NotifyFreshnessIfChanged();
}

void ControllerModel::ReplyAccepted() {
    unanswered_ = 0;
    lastAnswer_ = StampNow();
    NotifyFreshnessIfChanged();
}

Stamp ControllerModel::BeginBlock(const PollBlock& block) {
    if (block.id == BlockId::MeasuredValues) passMonoMs_ = -1;  // the wall clock again, once per pass
    current_ = StampNow();
    return current_;
}

void ControllerModel::BlockDecoded(const PollBlock& block, const uint16_t* words, int count) {
    if (!current_.Known()) current_ = StampNow();
    for (int i = 0; i < count; ++i)
        registers_[static_cast<uint16_t>(block.reg + i)] = {words[i], current_};
    misses_[IndexOf(block.id)] = 0;
    refreshed_[IndexOf(block.id)] = true;
    current_ = {};
    for (ModelListener* l : listeners_)
        l->OnBlockDecoded(block, *this);
    if (block.id == BlockId::AccessLevel) PassEnded();
    NotifyFreshnessIfChanged();
}

void ControllerModel::BlockRefused(const PollBlock& block) {
    // A controller without the access-level register would otherwise never end a pass: nothing would
    // be recorded or published from it while it answers every other block.
    if (block.id == BlockId::AccessLevel) PassEnded();
}

void ControllerModel::PassEnded() {
    for (ModelListener* l : listeners_)
        l->OnLivePass(*this);
}

}  // namespace krv
