// The program-file parser on arbitrary file contents. Only exactly 153 whole numbers make a file, and
// a file that parses is written back by the formatter to the same numbers.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "patterns/program_file.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using krv::prog::ProgramFileData;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ProgramFileData parsed = krv::prog::ParseProgramFile(bytes);

    Require(parsed.count >= 0);
    Require(parsed.ok == (parsed.error == ProgramFileData::Error::None));
    switch (parsed.error) {
        case ProgramFileData::Error::None:
            Require(parsed.count == krv::prog::kFileNumbers);
            break;
        case ProgramFileData::Error::Length:
            Require(parsed.count != krv::prog::kFileNumbers);
            break;
        case ProgramFileData::Error::BadToken:
            Require(!parsed.badToken.isEmpty());
            break;
    }
    if (!parsed.ok) return 0;

    krv::PatternState patterns;
    const int startPattern = krv::prog::ApplyProgramFile(parsed, patterns);
    const ProgramFileData reread =
        krv::prog::ParseProgramFile(krv::prog::FormatProgramFile(patterns, startPattern));
    Require(reread.ok);
    Require(reread.numbers == parsed.numbers);
    return 0;
}
