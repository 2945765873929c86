/*
 * Keeps its radio buttons in a vector whose positions double as the ids in the button group, so
 * that an id from Qt can be passed on as the item index. New items, a new column count and a
 * resize all end in Arrange, which computes every button's place afresh.
 */
#include "ui/forms/radio_group.h"

#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

namespace krv {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {
    group_.setExclusive(true);
    // idClicked comes from the operator's clicks and not from setChecked, so Select stays
    // unreported.
    connect(&group_, &QButtonGroup::idClicked, this, &RadioGroup::itemChosen);
}

void RadioGroup::SetItems(const QStringList& items) {
    for (QRadioButton* button : buttons_) {
        group_.removeButton(button);
        delete button;
    }
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_.addButton(button, i);
        buttons_.push_back(button);
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
    }
    Arrange();
}

QStringList RadioGroup::Items() const {
    QStringList items;
    for (const QRadioButton* button : buttons_)
        items << button->text();
    return items;
}

void RadioGroup::SetColumns(int columns) {
    // At least one column, because Arrange divides by this number.
    columns_ = std::max(1, columns);
    Arrange();
}

void RadioGroup::Select(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; let go of it for a moment to clear the choice.
    group_.setExclusive(false);
    for (QRadioButton* button : buttons_)
        button->setChecked(false);
    // Exclusive again only after every button is cleared; otherwise the group would hold on to the
    // last checked one.
    group_.setExclusive(true);
}

int RadioGroup::SelectedIndex() const {
    // Qt gives -1 when no button is checked.
    return group_.checkedId();
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Arrange();
}

void RadioGroup::Arrange() {
    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    // Rounded up: 5 items in 2 columns make 3 per column, so items 0 to 2 fill the first and 3 and
    // 4 the second.
    const int perColumn = (count + columns_ - 1) / columns_;
    const int top = fontMetrics().height() + 2;  // below the caption
    const int left = 8;
    const int colWidth = std::max(1, (width() - left) / columns_);
    const int rowHeight = std::max(1, (height() - top - 4) / perColumn);
    for (int i = 0; i < count; ++i) {
        const int col = i / perColumn;
        const int row = i % perColumn;
        buttons_[static_cast<size_t>(i)]->setGeometry(left + col * colWidth, top + row * rowHeight,
                                                      colWidth - 2, rowHeight);
    }
}

}  // namespace krv
