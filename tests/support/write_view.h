// The write queue seen field by field, for the tests: the request that goes out next and its words.
#pragma once

#include <cstdint>

#include "model/write_queue.h"

namespace krv::test {

// Register and value of the last word of the next request (a password pair's second register).
inline uint16_t WriteReg(const WriteQueue& q) {
    const WriteRequest* w = q.Active();
    if (!w) return 0;
    return w->kind == WriteKind::PasswordPair ? static_cast<uint16_t>(w->reg + 1) : w->reg;
}
inline uint16_t WriteValue(const WriteQueue& q) {
    const WriteRequest* w = q.Active();
    return w ? w->Value() : 0;
}
// A first word goes out before the request's own: a password pair's first, or a calibration write's
// unlock code, not yet acknowledged.
inline bool PreWrite(const WriteQueue& q) {
    const WriteRequest* w = q.Active();
    return w && (w->kind == WriteKind::PasswordPair || w->kind == WriteKind::Calibration) &&
           q.Acknowledged() == 0;
}
// The first word of a queued password pair.
inline uint16_t PreWriteReg(const WriteQueue& q) {
    const WriteRequest* w = q.Find(WriteKind::PasswordPair);
    return w ? w->reg : 0;
}
inline uint16_t PreWriteValue(const WriteQueue& q) {
    const WriteRequest* w = q.Find(WriteKind::PasswordPair);
    return w ? w->words[0] : 0;
}
inline bool PasswordWrite(const WriteQueue& q) {
    return q.Holds(WriteKind::PasswordPair);
}
inline bool CommSetWrite(const WriteQueue& q) {
    return q.Holds(WriteKind::CommSettings);
}
// The settings word queued, and the file's word before it (-1: none).
inline int CommSetWord(const WriteQueue& q) {
    const WriteRequest* w = q.Find(WriteKind::CommSettings);
    return w ? w->words[0] : -1;
}
inline int CommSetPrevWord(const WriteQueue& q) {
    const WriteRequest* w = q.Find(WriteKind::CommSettings);
    return w ? w->restoreWord : -1;
}
inline bool ProgramUpload(const WriteQueue& q) {
    return q.Holds(WriteKind::Upload);
}

}  // namespace krv::test
