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

// A message that needs the line leaves the link note what is left: the note's start with an ellipsis,
// never a piece cut out of it; once the message is short again the note is whole.
TEST(StatusLine, ALongMessageLeavesTheLinkNoteItsStartWithAnEllipsis) {
    StatusLine line;
    line.resize(600, 30);
    line.show();
    const QString note = QStringLiteral("交易 120 接受 118 超时 2 无效 0 中位 12 ms p99 30 ms 7.7 轮/秒");
    line.SetLinkNote(note);
    QCoreApplication::processEvents();
    const auto* label = line.findChild<QLabel*>(QStringLiteral("StatusLinkNote"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), note);

    line.Tell(QString(25, QChar(u'长')));
    QCoreApplication::processEvents();
    const QString shown = label->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown) << " in " << label->width() << " px";
    EXPECT_TRUE(note.startsWith(shown.chopped(1))) << qPrintable(shown);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
    EXPECT_EQ(line.LinkNote(), note);

    line.Tell(QStringLiteral("短"));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), note);
}

}  // namespace
}  // namespace krv
