// The controller's lock: the access level (0x4644) and eight password levels.
//   Unlock:  0x4642 := level 1..8, then 0x4643 := its code. The right code opens the lock (0x4643
//            reads 1) and sets the access level that the level grants; a wrong one shuts it (reads 0).
//   Change:  while the lock is open, 0x4640 := level index 0..7 (level index + 1), then 0x4641 :=
//            new code 0..9999. The first pair asks for confirmation (0x4641 reads 2); the same pair
//            again stores the code (reads 3); a different pair rejects both and asks for the code
//            afresh (reads 4).
//   Codes:   0x4645..0x464C hold the codes of levels 1..8 while the lock is open, 0 while it is shut.
// A level whose code is 0 cannot be unlocked.
#pragma once

#include <array>
#include <cstdint>

#include "options.h"

namespace krvsim {

class PasswordLock {
public:
    PasswordLock(const Codes& codes, int startLevel);

    static bool Owns(uint16_t reg) { return reg >= 0x4640 && reg <= 0x464C; }
    uint16_t Read(uint16_t reg) const;
    // false: the value is refused (exception 03). 0x4644 and the code block are read only.
    bool Write(uint16_t reg, uint16_t value);
    static bool Writable(uint16_t reg) { return reg >= 0x4640 && reg <= 0x4643; }

    int AccessLevel() const { return accessLevel_; }
    bool Open() const { return open_; }
    const std::array<uint16_t, 8>& LevelCodes() const { return codes_; }
    void SetAccessLevel(int level) { accessLevel_ = level; }

    // Power reset: lock shut, start level, no change in progress.
    void PowerOn();
    // Password reset: every level back to its configured code.
    void ResetCodes();

private:
    std::array<uint16_t, 8> defaults_;
    std::array<uint16_t, 8> codes_;
    std::array<int, 8> grants_;
    int startLevel_;
    int accessLevel_;
    bool open_ = false;
    uint16_t unlockLevel_ = 0;
    uint16_t changeIndex_ = 0;
    uint16_t changeState_ = 0;  // 0 idle, 2 confirm, 3 stored, 4 rejected
    bool pendingChange_ = false;
    uint16_t pendingIndex_ = 0;
    uint16_t pendingCode_ = 0;
};

}  // namespace krvsim
