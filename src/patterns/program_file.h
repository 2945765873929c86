// The program text file: one pattern set and the start pattern as 153 decimal numbers on 20 lines
// ended by CR LF. Line 1 the start pattern; then last steps, execution counts, links (8 each), the set
// values of patterns 0..7 and their times (8 per line). The reader ignores the line structure: any run
// of spaces, CRs and LFs separates two numbers.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

#include "model/app_state.h"

namespace krv::prog {

constexpr int kFileNumbers = 153;

// The file's bytes; startPattern is the chosen start-pattern entry, -1 when none.
QByteArray FormatProgramFile(const PatternState& patterns, int startPattern);

struct ProgramFileData {
    enum class Error {
        None,
        Length,    // not exactly 153 numbers
        BadToken,  // a token is not a whole number (badToken)
    };
    bool ok = false;
    Error error = Error::Length;
    int count = 0;  // numbers read before the end or the bad token
    QString badToken;
    std::array<int, kFileNumbers> numbers{};  // meaningful only when ok
};

// Reads every token, the last one included even without a separator after it.
ProgramFileData ParseProgramFile(const QByteArray& bytes);

// Puts a parsed file's numbers (ok only) into the tables; returns the start pattern it holds.
int ApplyProgramFile(const ProgramFileData& data, PatternState& patterns);

}  // namespace krv::prog
