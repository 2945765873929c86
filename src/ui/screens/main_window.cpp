#include "ui/screens/main_window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui/forms/design_look.h"
#include "ui/forms/form_access.h"
#include "ui/forms/form_builder.h"
#include "ui/forms/form_scaling.h"
#include "ui/forms/form_window.h"
#include "ui/screens/main_window_form.h"
#include "ui/screens/main_window_texts.h"
#include "ui/screens/status_line.h"

namespace krv {

namespace {

double MonitorRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? ScaleRatio(*screen) : 1.0;
}

// A row label longer than the room before the first channel column (the control-cycle row) is cut off
// by the fields beside it, as designed; its whole text is then shown when the pointer rests on it.
void OfferWholeTexts(const FormHost& host) {
    for (const QString& name : host.Names()) {
        auto* label = qobject_cast<QLabel*>(host.Find(name));
        if (label && QFontMetrics(label->font()).horizontalAdvance(label->text()) > label->width())
            label->setToolTip(label->text());
    }
}

}  // namespace

TMainProg::TMainProg(std::optional<double> scaleRatio)
    : host_({.name = kFormName,
             .kind = FormKind::Window,
             .clientWidth = kClientWidth,
             .clientHeight = kClientHeight,
             .caption = MainText(kFormName),
             .background = colour::kWhite,
             .onShow = "FormShow",
             .onClose = "FormClose"}) {
    BuildForm(host_, MainFormTable());
    scale_ = scaleRatio.value_or(MonitorRatio());
    ScaleForm(host_, scale_);
    OfferWholeTexts(host_);
    OrderTabsByRows(host_);
    NameControls(host_, [](int channel) { return MainText(QStringLiteral("Ch%1Lb").arg(channel)); });
    // The unlock entry takes its button's place while it is used.
    if (QWidget* unlock = host_.Find(QStringLiteral("LockPassword")))
        unlock->setAccessibleName(MainText(QStringLiteral("PasswordLb")));
    if (QWidget* lamp = host_.Find(QStringLiteral("ConnectStatus"))) {
        lamp->setAccessibleName(MainText(QStringLiteral("ConnectStatus")));
        host_.Fields().SetText(QStringLiteral("ConnectStatus"),
                               QCoreApplication::translate("Link", "未连接"));
    }
    auto* window = static_cast<FormWindow*>(host_.Root());
    status_ = new StatusLine(window);
    status_->setFont(DesignFont(9 * scale_));
    window->SetFoot(status_, window->height());
    host_.Root()->setWindowState(Qt::WindowMaximized);
}

StatusNotes& TMainProg::Notes() const {
    return *status_;
}

void TMainProg::Show() {
    host_.Root()->showMaximized();
}

}  // namespace krv
