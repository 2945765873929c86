// Pictures of the main window for people to look at. Runs only when KRV_SCREENSHOT_DIR names a folder,
// under a real display, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb KRV_SCREENSHOT_DIR=docs/screenshots
//       build/tests/krv_tests_ui --gtest_filter='MainWindowLook.*'
// It saves main-<w>x<h>.png of the screen and checks that every caption and row label of the window
// is drawn whole within its control (or, where the design cuts it off, offered whole as a tip).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "ui/forms/click_panel.h"
#include "ui/forms/design_look.h"
#include "ui/screens/main_window.h"

namespace krv {
namespace {

TEST(MainWindowLook, ScreenshotAndCaptionsFit) {
    const QString dir = qEnvironmentVariable("KRV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set KRV_SCREENSHOT_DIR to take the pictures";
    ApplyDesignLook(*qApp);
    TMainProg main;
    // Everything a connected controller shows: lamps, bars, the lamp and output rows.
    for (const QString& name : main.Host().Names()) {
        if (name.startsWith("CH", Qt::CaseInsensitive) && name.contains("Out", Qt::CaseInsensitive))
            main.Fields().SetVisible(name, true);
    }
    for (const char* name :
         {"StatusPL2", "LEDLb", "Out1Lb", "Out2Lb", "ATLED1", "OUT1LED1", "ALMLED2", "ALM2LED3"})
        main.Fields().SetVisible(name, true);
    for (int c = 1; c <= 8; ++c) {
        main.Fields().SetText(QString("PV%1").arg(c), QString::number(20.0 + c, 'f', 1));
        main.Fields().SetText(QString("SV%1").arg(c), QString::number(100.0 + c, 'f', 1));
        main.Fields().SetBarPosition(QString("CH%1Out1").arg(c), 125 * c);
        main.Fields().SetBarPosition(QString("CH%1Out2").arg(c), 1000 - 125 * c);
    }
    main.Host().Root()->move(0, 0);
    main.Show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);  // lets the X server map and paint the window for the picture
    }

    QStringList clipped;
    for (const QString& name : main.Host().Names()) {
        QWidget* w = main.Host().Find(name);
        if (!w || !w->isVisible()) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* panel = qobject_cast<ClickPanel*>(w)) text = panel->Caption();
        if (text.isEmpty() || w->toolTip() == text) continue;  // cut off as designed, readable whole
        const int needed = QFontMetrics(w->font()).horizontalAdvance(text);
        if (needed > w->width()) clipped << QString("%1 (%2 > %3)").arg(name).arg(needed).arg(w->width());
    }
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(", ").toStdString();

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPixmap shot = screen->grabWindow(0);
    const QString file = QDir(dir).filePath(
        QString("main-%1x%2.png").arg(screen->size().width()).arg(screen->size().height()));
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

}  // namespace
}  // namespace krv
