#include "ui/HashMaskStyle.h"

#include <QApplication>
#include <QPointer>

namespace krv {

int HashMaskStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter) return '#';
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;  // never show the typed character, not even briefly
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

HashMaskStyle* HashMaskStyle::Shared() {
    static QPointer<HashMaskStyle> shared;
    if (!shared) {
        // Based on the application's style at first use; owned by the application object.
        shared = new HashMaskStyle(QApplication::style()->name());
        shared->setParent(qApp);
    }
    return shared;
}

}  // namespace krv
