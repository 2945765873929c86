/*
 * Keeps a record's selection in step with its item list, and answers reads of unknown names with a
 * shared default record.
 */
#include "bench_window.h"

namespace krv::bench {

void BenchWindow::SelectEntry(const QString& name, int index) {
    Field& f = At(name);
    // With three items, 0 to 2 are kept and 3 becomes -1; without a list, any index from 0 up is
    // kept.
    f.selected = index >= 0 && (f.items.isEmpty() || index < f.items.size()) ? index : -1;
}

void BenchWindow::SetItems(const QString& name, const QStringList& items) {
    Field& f = At(name);
    f.items = items;
    f.selected = -1;
}

const BenchWindow::Field& BenchWindow::Get(const QString& name) const {
    static const Field kNone;
    const auto it = fields_.constFind(name.toLower());
    return it == fields_.constEnd() ? kNone : *it;
}

}  // namespace krv::bench
