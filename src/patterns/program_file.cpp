/*
 * Converts a pattern set to text and back through one flat sequence of 153 numbers. The parser
 * checks only that tokens are whole numbers and how many there are; the meaning of each position
 * lives in FormatProgramFile and ApplyProgramFile, whose orders must change together. Parsing
 * leaves the tables alone, so a caller can test ok before applying.
 */
#include "patterns/program_file.h"

#include "patterns/cell_entry.h"

namespace krv::prog {

namespace {

void AppendLine(QByteArray& out, const std::array<int, 8>& values) {
    for (int v : values) {
        out += QByteArray::number(v);
        out += "  ";
    }
    out += "\r\n";
}

bool IsSeparator(char c) {
    // A tab is not a separator and stays inside its token.
    return c == ' ' || c == '\r' || c == '\n';
}

}  // namespace

QByteArray FormatProgramFile(const PatternState& ps, int startPattern) {
    QByteArray out;
    out += QByteArray::number(startPattern);
    out += "\r\n";
    AppendLine(out, ps.ProgMaxStep);
    AppendLine(out, ps.ProgExecCount);
    AppendLine(out, ps.ProgLink);
    for (const auto& values : ps.ProgSV)
        AppendLine(out, values);
    for (const auto& times : ps.ProgTime)
        AppendLine(out, times);
    return out;
}

ProgramFileData ParseProgramFile(const QByteArray& bytes) {
    ProgramFileData out;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        while (i < n && IsSeparator(bytes[i]))
            ++i;
        // Without this, separators at the end of the file would yield an empty token.
        if (i == n) break;
        const qsizetype start = i;
        while (i < n && !IsSeparator(bytes[i]))
            ++i;
        const QString token = QString::fromUtf8(bytes.constData() + start, i - start);
        const std::optional<int> value = ParseWholeNumber(token);
        if (!value) {
            out.error = ProgramFileData::Error::BadToken;
            out.badToken = token;
            return out;
        }
        // Surplus numbers are counted but not stored: a 154th cannot overrun the array, yet still
        // makes the length wrong.
        if (out.count < kFileNumbers) out.numbers[out.count] = *value;
        ++out.count;
    }
    out.ok = out.count == kFileNumbers;
    out.error = out.ok ? ProgramFileData::Error::None : ProgramFileData::Error::Length;
    return out;
}

int ApplyProgramFile(const ProgramFileData& data, PatternState& ps) {
    const auto& v = data.numbers;
    for (int p = 0; p < 8; ++p) {
        ps.ProgMaxStep[p] = v[1 + p];
        ps.ProgExecCount[p] = v[9 + p];
        ps.ProgLink[p] = v[17 + p];
        for (int s = 0; s < 8; ++s) {
            // Pattern 2, step 3 takes its set value from v[44] and its time from v[108].
            ps.ProgSV[p][s] = v[25 + 8 * p + s];
            ps.ProgTime[p][s] = v[89 + 8 * p + s];
        }
    }
    return v[0];
}

}  // namespace krv::prog
