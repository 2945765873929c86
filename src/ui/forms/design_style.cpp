#include "ui/forms/design_style.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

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

DesignStyle* DesignStyle::Shared() {
    static QPointer<DesignStyle> shared;
    if (!shared) {
        shared = new DesignStyle(QApplication::style()->name());
        shared->setParent(qApp);
    }
    return shared;
}

}  // namespace krv
