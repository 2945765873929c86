// Bad input as an operator gets it into a form's edits: typed or pasted, through the edit's own typing
// limit, then Enter as a key press on the edit. And the write slot looked at before and after.
#pragma once

#include <QString>
#include <vector>

#include "model/app_state.h"
#include "ui/forms/form_host.h"

namespace krv::test {

// Empties the edit and pastes text into it, as the clipboard would: the edit's typing limit takes it
// or refuses it whole. Returns what the edit then holds.
QString PasteInto(FormHost& form, const QString& edit, const QString& text);
// Enter as a key press on the control.
void PressEnterOn(FormHost& form, const QString& name);
// Types one character as a key press (what a read-only edit must ignore).
void TypeKey(FormHost& form, const QString& name, QChar c);

// The write queue's requests (kind, register, words), to see whether an entry touched them.
struct SlotView {
    struct Entry {
        WriteKind kind;
        uint16_t reg;
        std::vector<uint16_t> words;
        bool operator==(const Entry&) const = default;
    };
    bool pending = false;
    std::vector<Entry> requests;
    bool operator==(const SlotView&) const = default;
};
SlotView ViewOf(const WriteQueue& queue);
// Empties the queue, so a rejected entry is seen to leave it alone.
void ArmSlot(WriteQueue& queue);

// Thousands of characters, for the entries without a typing limit.
QString Huge(QChar c);
// Control characters, a byte beyond ASCII and the replacement character.
QString Binary();

}  // namespace krv::test
