/*
 * Serves the password registers: a level is chosen, then its code written, and a match opens the
 * lock and sets the access level. Only while it is open can codes be read or replaced. Write
 * returns false for a refused value, whereas a wrong code is accepted and leaves the lock closed.
 */
#include "password_lock.h"

#include <algorithm>

namespace krvsim {

namespace {
constexpr uint16_t kChangeLevel = 0x4640;
constexpr uint16_t kChangeCode = 0x4641;
constexpr uint16_t kUnlockLevel = 0x4642;
constexpr uint16_t kUnlockCode = 0x4643;
constexpr uint16_t kAccessLevel = 0x4644;
constexpr uint16_t kCodesFirst = 0x4645;
constexpr uint16_t kMaxCode = 9999;
}  // namespace

PasswordLock::PasswordLock(const Codes& codes, int startLevel)
    : defaults_(codes.levelCodes),
      codes_(codes.levelCodes),
      grants_(codes.levelGrants),
      startLevel_(std::clamp(startLevel, 0, 4)),
      accessLevel_(startLevel_) {}

// Codes changed since construction survive this; ResetCodes is what brings the defaults back.
void PasswordLock::PowerOn() {
    open_ = false;
    accessLevel_ = startLevel_;
    changeState_ = 0;
    pendingChange_ = false;
}

// The access level already granted stays as it is.
void PasswordLock::ResetCodes() {
    codes_ = defaults_;
    open_ = false;
    changeState_ = 0;
    pendingChange_ = false;
}

uint16_t PasswordLock::Read(uint16_t reg) const {
    switch (reg) {
        case kChangeLevel:
            return changeIndex_;
        case kChangeCode:
            return changeState_;
        case kUnlockLevel:
            return unlockLevel_;
        case kUnlockCode:
            return open_ ? 1 : 0;
        case kAccessLevel:
            return static_cast<uint16_t>(accessLevel_);
        default:
            // Here reg must lie in 0x4645..0x464C; 0x4647 reads the third code.
            return open_ ? codes_[reg - kCodesFirst] : 0;
    }
}

bool PasswordLock::Write(uint16_t reg, uint16_t value) {
    switch (reg) {
        case kUnlockLevel:
            if (value < 1 || value > 8) return false;
            unlockLevel_ = value;
            return true;
        case kUnlockCode: {
            if (value > kMaxCode) return false;
            const bool known = unlockLevel_ >= 1 && unlockLevel_ <= 8;
            const uint16_t code = known ? codes_[unlockLevel_ - 1] : 0;
            // A stored code of 0 marks a level that cannot be unlocked, so writing 0 never opens
            // it.
            open_ = code != 0 && code == value;
            if (open_) accessLevel_ = std::clamp(grants_[unlockLevel_ - 1], 0, 4);
            changeState_ = 0;
            pendingChange_ = false;
            return true;
        }
        case kChangeLevel:
            // Counts from 0 while the unlock level counts from 1: writing 2 here picks the code of
            // level 3.
            if (!open_ || value > 7) return false;
            changeIndex_ = value;
            return true;
        case kChangeCode:
            if (!open_ || value > kMaxCode) return false;
            // The first write is only held (state 2). Repeating the same code for the same index
            // stores it (3); anything else drops both (4), and the next write starts afresh.
            if (!pendingChange_) {
                pendingChange_ = true;
                pendingIndex_ = changeIndex_;
                pendingCode_ = value;
                changeState_ = 2;
            } else if (pendingIndex_ == changeIndex_ && pendingCode_ == value) {
                codes_[pendingIndex_] = value;
                pendingChange_ = false;
                changeState_ = 3;
            } else {
                pendingChange_ = false;
                changeState_ = 4;
            }
            return true;
        default:
            return false;
    }
}

}  // namespace krvsim
