#include "support/qt_warnings.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdio>

namespace krv::test {

namespace {

ExpectQtWarnings* innermost = nullptr;

// Known harmless messages of the platform, not of the program:
// - the offscreen platform plugin has no window stacking and no size hints for a window manager, so
//   every raise() of a dialog and the first show of a resizable window are told;
bool PlatformNoise(const QString& message) {
    if (message == QLatin1String("This plugin does not support raise()") ||
        message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return qEnvironmentVariable("QT_QPA_PLATFORM")
            .startsWith(QLatin1String("offscreen"));  // also :options
    return false;
}

void FailOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
        return;
    }
    if (PlatformNoise(message) || ExpectQtWarnings::Take(message)) return;
    const QString where = context.category && qstrcmp(context.category, "default") != 0
                              ? QStringLiteral("[%1] ").arg(QString::fromLatin1(context.category))
                              : QString();
    const QString text = (type == QtCriticalMsg ? QStringLiteral("Qt critical: ")
                          : type == QtFatalMsg  ? QStringLiteral("Qt fatal: ")
                                                : QStringLiteral("Qt warning: ")) +
                         where + message;
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    // Outside a test (start-up, discovery, tear-down) there is no test to fail: the text stands.
    if (::testing::UnitTest::GetInstance()->current_test_info()) ADD_FAILURE() << text.toStdString();
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

void InstallFailingMessageHandler() {
    qInstallMessageHandler(FailOnWarning);
}

ExpectQtWarnings::ExpectQtWarnings(const QString& containing, bool required)
    : containing_(containing), required_(required), outer_(innermost) {
    innermost = this;
}

ExpectQtWarnings::~ExpectQtWarnings() {
    innermost = outer_;
    if (required_ && seen_ == 0)
        ADD_FAILURE() << "no Qt warning containing \"" << containing_.toStdString() << '"';
}

bool ExpectQtWarnings::Take(const QString& message) {
    for (ExpectQtWarnings* s = innermost; s; s = s->outer_) {
        if (message.contains(s->containing_)) {
            ++s->seen_;
            return true;
        }
    }
    return false;
}

}  // namespace krv::test
