// krvset: set up and watch a KRV multi-channel temperature controller over Modbus.
#include <QApplication>
#include <cstdio>

#include "app/Application.h"
#include "ui/DesignLook.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("krvset"));
    krv::ApplyDesignLook(app);

    krv::AppOptions options;
    QString error;
    if (!krv::ParseArguments(app.arguments(), &options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    krv::Application program(options);
    program.Show();
    return app.exec();
}
