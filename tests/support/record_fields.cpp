/*
 * Keeps window fields as plain records, so a test can set up what the code under test reads and
 * inspect what it wrote. Writers go through At, which creates the record and fails the test on a
 * name outside known_. Readers of a value go through Find, which does neither, and fall back to a
 * default when there is no record.
 */
#include "support/record_fields.h"

#include <gtest/gtest.h>

namespace krv::test {

RecordFields::RecordFields(const QStringList& knownNames) {
    for (const auto& n : knownNames)
        known_.insert(n.toLower());
}

FieldRecord& RecordFields::At(const QString& name) {
    const QString key = name.toLower();
    // An empty known_ accepts every name. The record is made even after a failure, so the caller
    // still gets a valid reference and the test runs on.
    if (!known_.isEmpty() && !known_.contains(key)) ADD_FAILURE() << "no field named " << name.toStdString();
    return records_[key];
}

FieldRecord& RecordFields::operator[](const QString& name) {
    return At(name);
}

const FieldRecord* RecordFields::Find(const QString& name) const {
    const auto it = records_.constFind(name.toLower());
    return it == records_.constEnd() ? nullptr : &*it;
}

void RecordFields::SetText(const QString& name, const QString& text) {
    auto& r = At(name);
    r.text = text;
    // Counts every call, also one that sets the same text again.
    ++r.setTextCount;
}
QString RecordFields::Text(const QString& name) const {
    const auto* r = Find(name);
    return r ? r->text : QString();
}
void RecordFields::SetVisible(const QString& name, bool visible) {
    At(name).visible = visible;
}
bool RecordFields::IsVisible(const QString& name) const {
    const auto* r = Find(name);
    return r ? r->visible : true;
}
void RecordFields::SetBackground(const QString& name, Colour c) {
    At(name).background = c;
}
void RecordFields::SetTextColour(const QString& name, Colour c) {
    At(name).textColour = c;
}
void RecordFields::SetBevel(const QString& name, Bevel b) {
    At(name).bevel = b;
}
void RecordFields::SelectEntry(const QString& name, int index) {
    auto& r = At(name);
    // With three items, index 2 is kept and 3 becomes -1. While the list is empty there is no
    // upper bound, and any index from 0 up is kept.
    r.selected = (index >= 0 && (r.items.isEmpty() || index < r.items.size())) ? index : -1;
}
int RecordFields::SelectedIndex(const QString& name) const {
    const auto* r = Find(name);
    return r ? r->selected : -1;
}
void RecordFields::SetBarPosition(const QString& name, int position) {
    At(name).bar = position;
}
void RecordFields::SetReadOnly(const QString& name, bool readOnly) {
    At(name).readOnly = readOnly;
}
void RecordFields::SetEnabled(const QString& name, bool enabled) {
    At(name).enabled = enabled;
}
bool RecordFields::IsChecked(const QString& name) const {
    const auto* r = Find(name);
    return r && r->checked;
}
void RecordFields::SetChecked(const QString& name, bool checked) {
    At(name).checked = checked;
}
int RecordFields::SpinValue(const QString& name) const {
    const auto* r = Find(name);
    return r ? r->spin : 0;
}
void RecordFields::SetSpinValue(const QString& name, int value) {
    At(name).spin = value;
}
void RecordFields::SetFocus(const QString& name) {
    // Called for its name check; the focus counter is kept outside the record, and lastFocus_
    // keeps the spelling given.
    At(name);
    focus_[name.toLower()] += 1;
    lastFocus_ = name;
}
void RecordFields::SetItems(const QString& name, const QStringList& items) {
    auto& r = At(name);
    r.items = items;
    // Filling the list drops the selection, so SelectEntry has to come after SetItems.
    r.selected = -1;
}
void RecordFields::SetCellText(const QString& name, int col, int row, const QString& text) {
    At(name).cells[{col, row}] = text;
}
QString RecordFields::CellText(const QString& name, int col, int row) const {
    const auto* r = Find(name);
    if (!r) return {};
    const auto it = r->cells.find({col, row});
    return it == r->cells.end() ? QString() : it->second;
}
bool RecordFields::Has(const QString& name) const {
    // Without a list of names, a field exists once At has made its record; with one, only the list
    // counts.
    return known_.isEmpty() ? records_.contains(name.toLower()) : known_.contains(name.toLower());
}

}  // namespace krv::test
