// Test entry point: a QApplication exists for every test program, so widget tests and
// QObject-based seams work alike (offscreen unless a test says otherwise).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
