// Bad input as an operator gets it into a form's edits: typed or pasted, through the edit's own typing
// limit, then Enter as a key press on the edit. And the write slot looked at before and after.
#pragma once

#include <QString>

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

// The write slot and its protocol flags, to see whether an entry touched them.
struct SlotView {
    bool pending = false;
    uint16_t addr = 0, value = 0, preAddr = 0, preValue = 0;
    bool preWrite = false, passwordWrite = false;
    bool operator==(const SlotView&) const = default;
};
SlotView ViewOf(const WriteSlot& slot);
// Fills the slot with a recognisable, not pending write, so a rejected entry is seen to leave it alone.
void ArmSlot(WriteSlot& slot);

// Thousands of characters, for the entries without a typing limit.
QString Huge(QChar c);
// Control characters, a byte beyond ASCII and the replacement character.
QString Binary();

}  // namespace krv::test
