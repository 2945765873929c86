// No text of the main window or the dialogs is cut off: every caption, field text and list entry fits
// the box it is drawn in, at the designed size and at the sizes of the larger monitors, and after the
// texts the program sets at run time (the password dialog's reset caption).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "app_fixture.h"
#include "ui/forms/click_panel.h"
#include "ui/forms/form_scaling.h"
#include "ui/screens/main_window.h"

namespace krv::test {
namespace {

int TextWidth(const QWidget* w, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetrics(w->font()).horizontalAdvance(line));
    return widest;
}

// The room a control gives its text, in pixels; -1 for controls whose text is not ours to check.
int Room(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap() || !label->pixmap().isNull()) return -1;
        return label->contentsRect().width() - 2 * label->margin() - label->indent() * 0;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QMargins m = edit->textMargins();
        return edit->contentsRect().width() - m.left() - m.right() - (edit->hasFrame() ? 4 : 0);
    }
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        return box->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
            .width();
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle::SubElement e =
            qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        return button->style()->subElementRect(e, &option, button).width();
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) return button->contentsRect().width() - 4;
    return -1;
}

QStringList Texts(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return {label->text()};
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return {edit->displayText()};
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return {button->text()};
    return {};
}

// Every control of the form whose text does not fit: "name: text (needs n, has m)".
QStringList Clipped(FormHost& form) {
    QStringList clipped;
    QList<QWidget*> widgets;
    for (const QString& name : form.Names())
        if (QWidget* w = form.Find(name); w && w != form.Root()) widgets << w;
    // The radio buttons of a radio group are not registered by name.
    for (QRadioButton* r : form.Root()->findChildren<QRadioButton*>())
        widgets << r;
    for (QWidget* w : widgets) {
        const int room = Room(w);
        if (room < 0) continue;
        for (const QString& text : Texts(w)) {
            const int needs = TextWidth(w, text);
            if (needs > room)
                clipped << QStringLiteral("%1: %2 (needs %3, has %4)")
                               .arg(w->objectName(), text)
                               .arg(needs)
                               .arg(room);
        }
    }
    return clipped;
}

class TextFit : public testing::TestWithParam<double> {};

TEST_P(TextFit, NoTextIsCutOff) {
    AppFixture f;
    f.RestartApp();
    const double ratio = GetParam();
    std::vector<FormHost*> forms = {&f.MainHost(), &f.app->CommDialog(), &f.app->TuneDialog(),
                                    &f.app->SecretDialog(), &f.app->ProgDialog()};
    for (FormHost* form : forms) {
        ScaleForm(*form, ratio);
        form->Fields().SetVisible(form->Name(), true);
    }
    // Run-time texts: the password dialog asks for the reset.
    f.app->SecretDialog().Fields().SetText("ChangeSecretLb", "重新设定密码");
    for (FormHost* form : forms) {
        SCOPED_TRACE(form->Name().toStdString());
        const QStringList clipped = Clipped(*form);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join("\n").toStdString();
    }
}

// The design (1024 x 768), 1920 x 1080 by the monitor rule, and one and a half and twice the design.
INSTANTIATE_TEST_SUITE_P(Sizes, TextFit, testing::Values(1.0, 1080.0 / 768.0, 1.5, 2.0));

}  // namespace
}  // namespace krv::test
