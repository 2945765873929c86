/*
 * Shrinks a control's font until its text fits the width the control leaves for it. Room measures
 * that width, Needed the text in a given font, and FitControl tries sizes downwards from the full
 * size, which is remembered as a property of the widget. FitTexts does this for a whole form after
 * its fonts were set, forgetting the remembered sizes first. FitControl can be called again after
 * a text changes, and a shorter text then gets its size back.
 */
#include "ui/forms/text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "ui/forms/form_host.h"

namespace krv {

namespace {

// The room a control gives its text; -1 for controls whose text is drawn otherwise.
int Room(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        // Wrapped text and pictures are not bound to one line's width, so they are left alone.
        if (label->wordWrap() || !label->pixmap().isNull()) return -1;
        return label->contentsRect().width() - 2 * label->margin();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QMargins m = edit->textMargins();
        // The frame is counted as 4 pixels in all.
        return edit->contentsRect().width() - m.left() - m.right() - (edit->hasFrame() ? 4 : 0);
    }
    if (auto* box = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        // The style decides how much the arrow and frame take, so it is asked for the edit field's
        // width.
        return box->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
            .width();
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        auto* button = static_cast<const QAbstractButton*>(w);
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle::SubElement e =
            qobject_cast<const QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        // Only the part beside the indicator counts as room for the text.
        return button->style()->subElementRect(e, &option, button).width();
    }
    if (auto* button = qobject_cast<const QPushButton*>(w)) return button->contentsRect().width() - 4;
    return -1;
}

int Needed(const QWidget* w, const QFont& font) {
    const QFontMetrics metrics(font);
    auto width = [&](const QString& text) {
        int widest = 0;
        // Line breaks count: the widest line decides, not the sum of all lines.
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    };
    if (auto* label = qobject_cast<const QLabel*>(w)) return width(label->text());
    // The text as shown, which in a password field is the masking characters.
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) return width(edit->displayText());
    if (auto* box = qobject_cast<const QComboBox*>(w)) {
        // Measures every item and not just the current one, so choosing another item needs no new
        // fit.
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, width(box->itemText(i)));
        return widest;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return width(button->text());
    return 0;
}

// The font size the control was last given by the form (design and scale), kept apart from the
// smaller size fitted to its texts, so that a later text may use more of it again.
constexpr const char* kFullSize = "krvFullPointSize";

}  // namespace

int TextOverflow(const QWidget* widget) {
    const int room = Room(widget);
    if (room < 0) return 0;
    return std::max(0, Needed(widget, widget->font()) - room);
}

bool FitControl(QWidget* widget) {
    // A control that has no measurable room counts as fitted.
    if (!widget || Room(widget) < 0) return true;
    QFont font = widget->font();
    double full = widget->property(kFullSize).toDouble();
    // No remembered size reads as 0. A font larger than the remembered size means the control was
    // given a new one, which then becomes the full size.
    if (full <= 0 || font.pointSizeF() > full) full = font.pointSizeF();
    // A font set in pixels has a point size of -1; it cannot be stepped here, so only the result
    // is reported.
    if (full <= 0) return TextOverflow(widget) == 0;
    widget->setProperty(kFullSize, full);
    // Such a label grows or shrinks to its text at full size instead of changing its font.
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->property("krvAutoSize").toBool()) {
        font.setPointSizeF(full);
        label->setFont(font);
        label->resize(label->sizeHint());
        return true;
    }
    const int room = Room(widget);
    // Steps of a quarter point, largest first: from 8 the tries are 8, 7.75, 7.5 and so on, and
    // the first that fits wins. The small tolerance keeps rounding from losing the last step.
    for (double size = full; size >= full * kSmallestShare - 1e-9; size -= 0.25) {
        font.setPointSizeF(size);
        if (Needed(widget, font) <= room) {
            if (widget->font().pointSizeF() != size) widget->setFont(font);
            return true;
        }
    }
    // No step fitted: the smallest allowed size is set all the same, and false tells the caller
    // that the text is still too wide.
    font.setPointSizeF(full * kSmallestShare);
    widget->setFont(font);
    return false;
}

void FitTexts(FormHost& host) {
    for (const QString& name : host.Names()) {
        const FormControl* control = host.Control(name);
        if (!control || control->widget == host.Root()) continue;
        QWidget* w = control->widget;
        // Without this a size remembered from a larger scale would count as full and enlarge the
        // font again.
        w->setProperty(kFullSize, QVariant());
        FitControl(w);
        // Radio buttons directly inside a control are fitted one by one, so a long item may end up
        // smaller than its neighbours.
        for (QRadioButton* r : w->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            r->setProperty(kFullSize, QVariant());
            FitControl(r);
        }
    }
}

}  // namespace krv
