// Test entry point: a QApplication exists for every test program, so widget tests and
// QObject-based seams work alike (offscreen unless a test says otherwise). A Qt warning fails the test
// it comes in (support/QtWarnings.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "support/qt_warnings.h"

int main(int argc, char** argv) {
    // Widget tests never need a display; test discovery at build time runs this too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KRV_TEST_SOURCE_DIR
    if (qEnvironmentVariableIsEmpty("KRV_SOURCE_DIR")) qputenv("KRV_SOURCE_DIR", KRV_TEST_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("KRV_BUILD_DIR")) qputenv("KRV_BUILD_DIR", KRV_TEST_BUILD_DIR);
#endif
    // The program's data folder (the trend recorder's log) is a fresh one per test program, never the
    // user's own.
    QTemporaryDir dataHome;
    if (dataHome.isValid()) qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // A runtime directory of our own, as a desktop session has one; without it Qt warns at start-up.
    QTemporaryDir runtimeDir(QDir::tempPath() + QStringLiteral("/krv-test-runtime-XXXXXX"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }
    krv::test::InstallFailingMessageHandler();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
