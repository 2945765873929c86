// ParseNumericEntry on arbitrary field texts. The first input byte chooses the decimal places (0..2),
// password mode and how the remaining bytes become text (Latin-1, UTF-8 or UTF-16, as a field could
// hold any of them); the rest is the text.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/numeric_entry.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

QString TextOf(int encoding, const uint8_t* data, std::size_t size) {
    const char* chars = reinterpret_cast<const char*>(data);
    const auto n = static_cast<qsizetype>(size);
    switch (encoding) {
        case 0:
            return QString::fromLatin1(chars, n);
        case 1:
            return QString::fromUtf8(chars, n);
        default: {
            // Copied first: the bytes after the selector byte are not aligned for 16-bit units.
            std::vector<char16_t> units(size / 2);
            if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
            return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
        }
    }
}

// A minus sign right after the leading blanks makes the entry negative.
bool NegativeEntry(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return i < text.size() && text[i] == u'-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int decimals = data[0] % 3;
    const int encoding = (data[0] >> 2) % 3;
    const QString text = TextOf(encoding, data + 1, size - 1);

    bool failedWord = false;
    bool failedPassword = false;
    const int word = krv::ParseNumericEntry(text, decimals, false, &failedWord);
    const int password = krv::ParseNumericEntry(text, decimals, true, &failedPassword);

    // A word is a 16-bit register value; a password-mode number is never negative.
    Require(word == krv::kRejectEntry || (word >= 0 && word <= 65535));
    Require(password == krv::kRejectEntry || password >= 0);
    // The conversion error comes only with the reject value.
    Require(!failedWord || word == krv::kRejectEntry);
    Require(!failedPassword || password == krv::kRejectEntry);
    // The two modes read the same digits: password mode keeps the whole magnitude, the other its low
    // 16 bits with the sign applied. It may refuse more (an entry outside a signed word), never less.
    if (password == krv::kRejectEntry) Require(word == krv::kRejectEntry);
    if (word != krv::kRejectEntry) {
        const int64_t magnitude = password;
        const int64_t signedValue = NegativeEntry(text) ? -magnitude : magnitude;
        Require(word == static_cast<int>(static_cast<uint16_t>(signedValue & 0xFFFF)));
    }
    // Leading blanks are skipped, so one more changes nothing.
    Require(krv::ParseNumericEntry(QLatin1Char(' ') + text, decimals, false) == word);
    Require(krv::ParseNumericEntry(QLatin1Char(' ') + text, decimals, true) == password);
    return 0;
}
