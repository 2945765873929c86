// krvset: set up and watch a KRV multi-channel temperature controller over Modbus.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "app/subcommands.h"
#include "ui/forms/design_look.h"

namespace {

void SetNames() {
    QCoreApplication::setApplicationName(QStringLiteral("krvset"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KRV_VERSION));
}

// A launcher (a daemon, a cron wrapper) may start the program with stdin, stdout or stderr closed. The
// next files opened would take those numbers: the serial port as stderr, and every message would go
// onto the line, to every station on it.
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    OpenStandardDescriptors();
    QStringList arguments;
    QString notText;
    if (!krv::ArgumentsAsText(argc, argv, &arguments, &notText)) {
        std::fputs(qPrintable(notText + QLatin1Char('\n')), stderr);
        return 2;
    }
    const krv::CommandLine line = krv::ParseCommandLine(arguments, krv::Subcommands());
    switch (line.action) {
        case krv::CommandLine::Action::Help:
        case krv::CommandLine::Action::Version:
            std::fputs(qPrintable(line.text + QLatin1Char('\n')), stdout);
            return 0;
        case krv::CommandLine::Action::Error:
            std::fputs(qPrintable(line.text + QLatin1Char('\n')), stderr);
            return 2;
        case krv::CommandLine::Action::Command: {
            QCoreApplication app(argc, argv);
            SetNames();
            return line.command->run(line.commandArguments, line.options);
        }
        case krv::CommandLine::Action::Window:
            break;
    }

    QApplication app(argc, argv);
    SetNames();
    QGuiApplication::setDesktopFileName(QStringLiteral("krvset"));
    krv::ApplyDesignLook(app);
    krv::Application program(line.options);
    program.Show();
    return app.exec();
}
