// The settings-file reader on arbitrary file contents, through a real file in a private temporary
// folder. Whatever the file holds, the reader gives a word or the defaults, the word unpacks to
// choices every list can show, and writing the word and reading it again gives it back.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "link/comm_settings.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

QString g_folder;

void RemoveFolder() {
    if (!g_folder.isEmpty()) QDir(g_folder).removeRecursively();
}

bool ValidChoices(const krv::CommSettings& s) {
    return s.address >= 1 && s.address <= krv::kMaxSlaveAddress &&
           (s.dataBitsIndex == 0 || s.dataBitsIndex == 1) && s.baudIndex >= 0 &&
           s.baudIndex < krv::kBaudChoices && s.parityIndex >= 0 && s.parityIndex < krv::kParityChoices &&
           (s.protocolIndex == 0 || s.protocolIndex == 1) && (s.stopBitsIndex == 0 || s.stopBitsIndex == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = QDir::tempPath() + QStringLiteral("/krv_fuzz_settings_%1").arg(::getpid());
    QDir().mkpath(g_folder);
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(krv::CommSettingsFile::kFileName);
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Require(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                static_cast<qint64>(size));
    }
    const krv::CommSettingsFile settingsFile(path);
    const krv::CommSettingsFileRead read = settingsFile.Read();
    if (!read.found) {
        Require(read.word == krv::kDefaultCommSettingsWord);
        Require(!read.diagnostic.isEmpty());
        Require(settingsFile.CurrentWord() == -1);
        return 0;
    }
    Require(read.diagnostic.isEmpty());

    const krv::CommSettings choices = krv::UnpackCommSettingsWord(read.word);
    Require(ValidChoices(choices));
    // Choices a list can show pack into a word that unpacks to the same choices.
    const int packed = krv::PackCommSettingsWord(choices);
    Require(packed >= 0 && packed <= 0xFFFF);
    Require(krv::UnpackCommSettingsWord(packed) == choices);

    Require(settingsFile.Write(read.word, nullptr));
    const krv::CommSettingsFileRead reread = settingsFile.Read();
    Require(reread.found && reread.word == read.word);
    return 0;
}
