// The trend and traffic-monitor windows, laid out by their contents rather than by design, open inside
// the screen and can be made to fit it, also a small one (ctest runs this once more on 1024x768 at
// 150 %, 683x512 logical pixels), in both languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>

#include "app/application.h"
#include "monitor/monitor_window.h"
#include "record/trend_recording.h"
#include "record/trend_window.h"
#include "support/record_prompts.h"
#include "ui/forms/form_host.h"
#include "ui/screens/main_window.h"

namespace krv {
namespace {

QString Rect(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST(ScreenFit, TrendAndMonitorWindowsOpenInsideTheScreen) {
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        test::RecordPrompts prompts;
        AppOptions o;
        o.prompts = &prompts;
        o.discoverDevices = false;
        o.defaultsFile = QStringLiteral(KRV_TEST_SOURCE_DIR "/data/krvset-defaults.ini");
        o.userConfigFile = dir.filePath(QStringLiteral("krvset.ini"));
        o.language = QString::fromLatin1(language);
        Application app(o);
        app.Show();
        const std::pair<const char*, QWidget*> windows[] = {{"MonitorBt", &app.MonitorView()},
                                                            {"TrendBt", &app.Recording().Window()}};
        for (const auto& [button, window] : windows) {
            SCOPED_TRACE(button);
            auto* open = qobject_cast<QAbstractButton*>(app.Main().Host().Find(QString::fromLatin1(button)));
            ASSERT_NE(open, nullptr);
            open->click();
            ASSERT_TRUE(window->isVisible());
            const QRect screen = window->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(window->frameGeometry()))
                << "window " << Rect(window->frameGeometry()).toStdString() << ", screen "
                << Rect(screen).toStdString();
            const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
            EXPECT_LE(least.width(), screen.width()) << "cannot be made narrow enough";
            EXPECT_LE(least.height(), screen.height()) << "cannot be made low enough";
            window->close();
        }
    }
}

}  // namespace
}  // namespace krv
