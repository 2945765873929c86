/*
 * Implements the named-field operations that need more than a one-line accessor. Writers reach a
 * record through At, readers through Get, and a cell never written reads as an empty string.
 */
#include "model/field_store.h"

namespace krv {

void FieldStore::SelectEntry(const QString& name, int index) {
    Field& f = At(name);
    // Lists the program never filled (the link bar's choices) take any index.
    f.selected = f.items.isEmpty() || (index >= 0 && index < f.items.size()) ? index : -1;
}

void FieldStore::SetItems(const QString& name, const QStringList& items) {
    Field& f = At(name);
    f.items = items;
    // An old index could point at a different entry of the new list, so callers must fill the list
    // before they select in it.
    f.selected = -1;
}

QString FieldStore::CellText(const QString& name, int col, int row) const {
    const Field& f = Get(name);
    const auto it = f.cells.find({col, row});
    return it == f.cells.end() ? QString() : it->second;
}

const FieldStore::Field& FieldStore::Get(const QString& name) const {
    // One shared default record answers for unknown names, so reading never inserts a field and
    // the returned reference stays valid.
    static const Field none;
    const auto it = fields_.constFind(name.toLower());
    return it == fields_.constEnd() ? none : *it;
}

}  // namespace krv
