// Turns one reply into what goes on the line and when, playing the configured faults with a seeded
// generator, so a run with the same options and seed plays the same faults.
//   drop          nothing is sent
//   wrong address the reply carries the next slave address, with a correct check
//   corrupt       one byte altered: in ASCII one hex digit of the body, in RTU one bit of one byte
//   late          the reply starts lateMs later (by chance, or for one register's requests)
//   noise         1..4 stray bytes just ahead of the reply
//   split         the reply goes out in 2 or 3 pieces, splitGapMs apart
// With pacing each byte leaves when the line could have carried it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "counters.h"
#include "options.h"

namespace krvsim {

struct Emission {
    int64_t dueMs = 0;  // the whole millisecond it is due in (dueAtMs rounded up)
    std::string bytes;
    double dueAtMs = 0;  // when it is due, to the microsecond and finer
};

class FaultInjector {
public:
    FaultInjector(const FaultOptions& faults, uint64_t seed, Delivery delivery = Delivery::Millisecond);

    // adu: the reply without check bytes. startMs: when its first byte may leave. late: the request
    // touched the late register, so this reply is late whatever the chance says.
    std::vector<Emission> Plan(std::string adu, bool rtu, double startMs, double charMs, bool pace,
                               Counters& counters, bool late = false);

private:
    bool Draw(double rate);
    int Between(int low, int high);
    void Corrupt(std::string& wire, bool rtu);

    FaultOptions faults_;
    Delivery delivery_;
    std::mt19937_64 random_;
};

}  // namespace krvsim
