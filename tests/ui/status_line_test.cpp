// The status line sits below the designed form: the form keeps every control where it was designed,
// the window grows by the line, and the line follows the window's foot when the window is larger.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

#include "ui/forms/form_host.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv {
namespace {

class StatusLineAt : public testing::TestWithParam<double> {};

TEST_P(StatusLineAt, BelowTheFormAndOverNoControl) {
    const double scale = GetParam();
    TMainProg main(scale);
    QWidget* window = main.Window();
    StatusLine& line = main.Status();
    const int formHeight = qRound(TMainProg::kClientHeight * scale);
    EXPECT_EQ(window->height(), formHeight + line.height());
    EXPECT_EQ(line.y(), formHeight);
    EXPECT_EQ(line.width(), window->width());
    EXPECT_GT(line.height(), 0);
    for (const QString& name : main.Host().Names()) {
        QWidget* w = main.Host().Find(name);
        if (!w || w == window || w->parentWidget() != main.Host().Canvas()) continue;
        const QRect onWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_FALSE(onWindow.intersects(line.geometry())) << qPrintable(name);
    }

    window->setWindowState(Qt::WindowNoState);
    window->show();
    window->resize(window->width() + 100, formHeight + 300);
    EXPECT_EQ(line.geometry().bottom(), window->height() - 1);
    EXPECT_EQ(line.width(), window->width());
    // A window smaller than form and line keeps the line in view at its foot; the form scrolls above.
    window->resize(window->width(), formHeight / 2);
    EXPECT_EQ(line.geometry().bottom(), window->height() - 1);
    QWidget* viewport = main.Host().Canvas()->parentWidget();
    EXPECT_LE(viewport->mapTo(window, QPoint(0, viewport->height())).y(), line.y());
}

INSTANTIATE_TEST_SUITE_P(Scales, StatusLineAt, testing::Values(1.0, 1.5, 2.0));

TEST(StatusLine, ShowsTheLastMessageWithItsTimeAndTheLinkNote) {
    TMainProg main(1.0);
    StatusNotes& notes = main.Notes();
    EXPECT_TRUE(main.Status().Message().isEmpty());
    notes.Tell("first");
    notes.Tell("设定值1: 2000 被拒绝");
    EXPECT_TRUE(main.Status().Message().endsWith("设定值1: 2000 被拒绝"));
    EXPECT_FALSE(main.Status().Message().contains("first"));
    EXPECT_TRUE(main.Status().Message().contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d ")));
    notes.SetLinkNote("控制器无回应");
    EXPECT_EQ(main.Status().LinkNote(), "控制器无回应");
    notes.SetLinkNote({});
    EXPECT_TRUE(main.Status().LinkNote().isEmpty());
}

}  // namespace
}  // namespace krv
