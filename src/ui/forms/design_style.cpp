#include "ui/forms/design_style.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOptionComplex>

namespace krv {

int DesignStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter) return '#';
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;  // never show the typed character, not even briefly
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int DesignStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_DefaultFrameWidth && qobject_cast<const QLineEdit*>(widget)) return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect DesignStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                  const QWidget* widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    // The designed program-display drop-downs are 48 px wide: the desktop's arrow would take half of
    // that and cut "程序_步骤" off. Below this width the arrow is slimmed and the entry gets the room.
    constexpr int kNarrowCombo = 64;
    constexpr int kSlimArrow = 11;
    if (control != CC_ComboBox || !option || option->rect.width() >= kNarrowCombo) return rect;
    const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
    if (arrow.width() <= kSlimArrow) return rect;
    const int gain = arrow.width() - kSlimArrow;
    if (sub == SC_ComboBoxArrow) return rect.adjusted(gain, 0, 0, 0);
    if (sub == SC_ComboBoxEditField) {
        // The arrow sits on the right in a left-to-right form, on the left otherwise.
        if (arrow.left() > rect.left())
            rect.setRight(rect.right() + gain);
        else
            rect.setLeft(rect.left() - gain);
    }
    return rect;
}

DesignStyle* DesignStyle::Shared() {
    static QPointer<DesignStyle> shared;
    if (!shared) {
        shared = new DesignStyle(QApplication::style()->name());
        shared->setParent(qApp);
    }
    return shared;
}

}  // namespace krv
