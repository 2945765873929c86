// The toolkit style of every form: the desktop's style (Fusion when ApplyDesignLook ran) with the
// details the controller's windows were designed with: masked edits show every character as "#", and
// edits have a one-pixel frame so that five characters fit the narrow parameter fields, and a narrow
// drop-down keeps a slim arrow so that its entry stays readable.
#pragma once

#include <QProxyStyle>

namespace krv {

class DesignStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;

    // One instance for the application's lifetime, created on first use and owned by the application.
    static DesignStyle* Shared();
};

}  // namespace krv
