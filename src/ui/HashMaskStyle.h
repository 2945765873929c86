// Masked edits show every character as "#", as the controller's operators know it from the original
// tool. Shared by all masked edits of all forms.
#pragma once

#include <QProxyStyle>

namespace krv {

class HashMaskStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // One instance for the application's lifetime, created on first use.
    static HashMaskStyle* Shared();
};

}  // namespace krv
