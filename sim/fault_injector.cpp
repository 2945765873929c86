/*
 * Builds the timed list of byte chunks that one reply becomes. Plan settles the faults in a fixed
 * order, and since the chances draw from one shared generator, moving a step changes what a given
 * seed plays. A running time passes from piece to piece, so a delay or gap also moves what follows
 * it.
 */
#include "fault_injector.h"

#include <cmath>

#include "slave_frame.h"

namespace krvsim {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Takes off a billionth first, so that a tiny rounding error does not cost a whole millisecond:
// 5.0000000001 gives 5, 5.1 gives 6.
int64_t Ceil(double ms) {
    return static_cast<int64_t>(std::ceil(ms - 1e-9));
}
}  // namespace

FaultInjector::FaultInjector(const FaultOptions& faults, uint64_t seed, Delivery delivery)
    : faults_(faults), delivery_(delivery), random_(seed) {}

bool FaultInjector::Draw(double rate) {
    // Rates of 0 and 1 are settled without using up a random number, so a fractional rate shifts
    // the draws after it.
    if (rate <= 0.0) return false;
    if (rate >= 1.0) return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < rate;
}

int FaultInjector::Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

void FaultInjector::Corrupt(std::string& wire, bool rtu) {
    if (rtu) {
        const int index = Between(0, static_cast<int>(wire.size()) - 1);
        wire[index] = static_cast<char>(wire[index] ^ (1 << Between(0, 7)));
        return;
    }
    // A different hex digit keeps the frame well formed, so only the LRC can tell.
    const int index = Between(1, static_cast<int>(wire.size()) - 3);
    char replacement = wire[index];
    while (replacement == wire[index])
        replacement = kHexDigits[Between(0, 15)];
    wire[index] = replacement;
}

std::vector<Emission> FaultInjector::Plan(std::string adu, bool rtu, double startMs, double charMs, bool pace,
                                          Counters& counters, bool late) {
    std::vector<Emission> out;
    if (Draw(faults_.dropRate)) {
        ++counters.dropped;
        return out;
    }
    if (!adu.empty() && Draw(faults_.wrongAddressRate)) {
        // Changed before encoding, so the check bytes match the new address; 1 becomes 2 and 247
        // wraps to 1.
        adu[0] = static_cast<char>(Byte(adu, 0) % 247 + 1);
        ++counters.wrongAddress;
    }
    std::string wire = rtu ? EncodeRtu(adu) : EncodeAscii(adu);
    if (Draw(faults_.corruptRate)) {
        Corrupt(wire, rtu);
        ++counters.corrupted;
    }
    // A reply flagged late skips the draw; with lateMs at 0 neither way applies and nothing is
    // counted.
    if (faults_.lateMs > 0 && (late || Draw(faults_.lateRate))) {
        startMs += faults_.lateMs;
        ++counters.late;
    }
    double t = startMs;
    auto emit = [&](const std::string& bytes, double at) {
        if (!pace) {
            out.push_back({Ceil(at), bytes, at});
            return at;
        }
        // Each byte is due once it is fully sent.
        if (delivery_ == Delivery::Whole) {
            at += charMs * static_cast<double>(bytes.size());
            out.push_back({Ceil(at), bytes, at});
            return at;
        }
        for (char c : bytes) {
            at += charMs;
            const int64_t due = Ceil(at);
            // At 0.26 ms per byte from 100, the first three bytes fall due at 101 and share a
            // chunk; the fourth opens one at 102.
            if (delivery_ == Delivery::Millisecond && !out.empty() && out.back().dueMs == due)
                out.back().bytes.push_back(c);
            else
                out.push_back({due, std::string(1, c),
                               delivery_ == Delivery::Millisecond ? static_cast<double>(due) : at});
        }
        return at;
    };
    if (Draw(faults_.noiseRate)) {
        std::string noise;
        const int count = Between(1, 4);
        for (int i = 0; i < count; ++i) {
            char c = static_cast<char>(Between(0, 255));
            if (c == ':') c = '?';  // a stray ':' would look like the start of a frame
            noise.push_back(c);
        }
        t = emit(noise, t);
        ++counters.noise;
    }
    if (wire.size() >= 2 && Draw(faults_.splitRate)) {
        const int pieces = Between(2, std::min<int>(3, static_cast<int>(wire.size())));
        std::vector<size_t> cuts;
        size_t from = 0;
        for (int i = 1; i < pieces; ++i) {
            // Keeps at least one byte for each later piece: 10 bytes in 3 pieces put the first cut
            // at 1..8 and the second at 9 at most.
            const size_t remainingPieces = pieces - i;
            const size_t cut =
                Between(static_cast<int>(from + 1), static_cast<int>(wire.size() - remainingPieces));
            cuts.push_back(cut);
            from = cut;
        }
        cuts.push_back(wire.size());
        from = 0;
        for (size_t i = 0; i < cuts.size(); ++i) {
            // With pacing the gap runs from the end of the previous piece, otherwise from the
            // moment that piece was due.
            if (i) t += faults_.splitGapMs;
            t = emit(wire.substr(from, cuts[i] - from), t);
            from = cuts[i];
        }
        ++counters.split;
        return out;
    }
    emit(wire, t);
    return out;
}

}  // namespace krvsim
