/*
 * Turns the text log into frames, picks out the single-register writes with their outcome, and
 * reduces those to a final value per register. Each step takes the previous one's result and
 * relies on its log order.
 */
#include "soak_simlog_fixture.h"

namespace krv::test {

std::vector<LoggedFrame> ParseSimLog(const QStringList& lines) {
    std::vector<LoggedFrame> frames;
    for (const QString& line : lines) {
        // "  12.345 rx ASCII 01 06 10 51 00 96" or "... tx RTU 01 86 04"; broadcasts and ignored frames
        // are not the controller's answers.
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        // The size test comes first so the indexing is in bounds; it also leaves each kept frame
        // at least one byte.
        if (words.size() < 4 || (words[1] != QLatin1String("rx") && words[1] != QLatin1String("tx")))
            continue;
        if (words[2] != QLatin1String("ASCII") && words[2] != QLatin1String("RTU")) continue;
        LoggedFrame f;
        f.seconds = words[0].toDouble();
        f.received = words[1] == QLatin1String("rx");
        for (int i = 3; i < words.size(); ++i) {
            bool ok = false;
            // A token that is not hex still takes a slot as -1, so later bytes keep their
            // positions.
            const int b = words[i].toInt(&ok, 16);
            f.bytes.push_back(ok ? b : -1);
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// Looks one frame ahead: a request followed by another rx, by the end of the log or by 01 86 04
// (0x86 is not 6) stays not done.
std::vector<LoggedWrite> LoggedWrites(const std::vector<LoggedFrame>& frames) {
    std::vector<LoggedWrite> writes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const LoggedFrame& rx = frames[i];
        if (!rx.received || rx.bytes.size() < 6 || rx.bytes[1] != 6) continue;
        LoggedWrite w;
        w.seconds = rx.seconds;
        // High byte first: 10 51 gives 16 * 256 + 81 = 4177, or 0x1051.
        w.reg = rx.bytes[2] * 256 + rx.bytes[3];
        w.value = rx.bytes[4] < 0 || rx.bytes[5] < 0 ? -1 : rx.bytes[4] * 256 + rx.bytes[5];
        // Its answer is logged right after it.
        w.done = i + 1 < frames.size() && !frames[i + 1].received && frames[i + 1].bytes.size() >= 2 &&
                 frames[i + 1].bytes[1] == 6;
        writes.push_back(w);
    }
    return writes;
}

// A write not done leaves the earlier value standing, while a done but masked one replaces it with
// -1.
std::map<int, int> WrittenRegisters(const std::vector<LoggedWrite>& writes) {
    std::map<int, int> regs;
    for (const LoggedWrite& w : writes)
        if (w.done) regs[w.reg] = w.value;
    return regs;
}

}  // namespace krv::test
