// The controller's own serial settings as one 16-bit word (register 0x4820), and the one-line file in
// the working directory that remembers the word last given to the controller.
//
// Word layout: bits 15..8 slave address, bit 7 set for 7 data bits, bits 6..4 baud-rate index,
// bits 3..2 parity index, bit 1 set for RTU, bit 0 set for one stop bit. The data-bit and stop-bit
// bits are the inverse of the list indexes the dialog shows.
#pragma once

#include <QString>

namespace krv {

// The dialog's choices as list indexes (and the address as a number).
struct CommSettings {
    int address = 1;        // 1..247
    int dataBitsIndex = 0;  // 0: 7 data bits, 1: 8 data bits
    int baudIndex = 4;      // 0..6: 2400, 4800, 9600, 19200, 38400, 57600, 115200
    int parityIndex = 1;    // 0 none, 1 even, 2 odd
    int protocolIndex = 0;  // 0 ASCII, 1 RTU
    int stopBitsIndex = 0;  // 0: one stop bit, 1: two stop bits

    bool operator==(const CommSettings&) const = default;
};

// Address 1, 7 data bits, 38400 baud, even parity, ASCII, one stop bit.
constexpr int kDefaultCommSettingsWord = 453;
constexpr int kMaxSlaveAddress = 247;
constexpr int kBaudChoices = 7;
constexpr int kParityChoices = 3;

// A frame of 7 data bits without parity, or 8 data bits with parity, would not fit the controller's
// 10-bit character: the stop bits are adjusted so that it does.
CommSettings FixFrameLength(CommSettings settings);
int PackCommSettingsWord(const CommSettings& settings);
// Fields beyond their list are taken as the last item; the address is kept within 1..247.
CommSettings UnpackCommSettingsWord(int word);

// Outcome of reading the settings file.
struct CommSettingsFileRead {
    enum class Problem {
        None,         // a word was read, or there is no file
        Unreadable,   // not a regular file, or it could not be read (reason says why)
        LineTooLong,  // no line end within the first few kilobytes
        NoWord,       // the first line is no decimal integer
    };
    bool found = false;  // a usable word was read
    int word = kDefaultCommSettingsWord;
    Problem problem = Problem::None;
    QString reason;      // the system's reason, for Unreadable
    QString diagnostic;  // why an existing file was not used, in English; empty otherwise
};

// The settings file "SETHVX.$$$", by that relative name unless another path is given. It is
// replaced through a temporary file beside it, so a failed write never leaves it truncated.
class CommSettingsFile {
public:
    static constexpr const char* kFileName = "SETHVX.$$$";

    explicit CommSettingsFile(QString path = QString::fromLatin1(kFileName));

    const QString& Path() const { return path_; }
    // Only the first line counts; a line that is not a decimal integer gives the defaults. Only a
    // regular file is read (a FIFO or device in its place is not opened), and only its start.
    CommSettingsFileRead Read() const;
    // The word the file holds now, or -1 when there is none that can be used.
    int CurrentWord() const;
    // Writes the word as the only line, CR LF ended. A symbolic link or anything but a regular file in
    // the file's place is refused, not written through. On failure error gets the message to show.
    bool Write(int word, QString* error) const;
    bool Remove(QString* error) const;

private:
    QString path_;
};

}  // namespace krv
