#include "app/command_line.h"

#include <QCommandLineParser>

#include "app/language.h"
#include "link/port_list.h"

namespace krv {

namespace {

struct OptionText {
    QStringList names;
    QString valueName;  // empty: a flag
    QString description;
};

const std::vector<OptionText>& Options() {
    static const std::vector<OptionText> options = {
        {{"h", "help"}, {}, "Show this help and exit."},
        {{"v", "version"}, {}, "Show the version and exit."},
        {{"port"},
         "COMn=DEVICE",
         "Use DEVICE as COM port n (1 to 20): a serial device or pseudo-terminal path, tcp://HOST:PORT "
         "or rfc2217://HOST:PORT; repeatable."},
        {{"language"}, "LANG", "Language of the window: zh (Chinese, the default) or en (English)."},
    };
    return options;
}

// QApplication's and QGuiApplication's own options: taken by Qt when the window opens.
void AddQtOptions(QCommandLineParser& parser) {
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
          "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

CommandLine Failure(const QString& message) {
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.text = QStringLiteral("krvset: %1\nTry 'krvset --help' for more information.").arg(message);
    return line;
}

// The argument with each byte that is not part of a UTF-8 character shown as \xHH.
QString Escaped(const QByteArray& bytes) {
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        const QByteArray one = bytes.mid(i, length);
        if (length > 0 && one.size() == length && QString::fromUtf8(one).toUtf8() == one) {
            out += QString::fromUtf8(one);
            i += length;
        } else {
            out += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
            ++i;
        }
    }
    return out;
}

}  // namespace

bool ArgumentsAsText(int argc, const char* const* argv, QStringList* arguments, QString* error) {
    arguments->clear();
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QString::fromLocal8Bit(bytes);
        if (text.toLocal8Bit() != bytes) {
            *error = QStringLiteral(
                         "krvset: argument %1 is not UTF-8 text: %2 (give the file or folder a UTF-8 name)")
                         .arg(i)
                         .arg(Escaped(bytes));
            return false;
        }
        *arguments << text;
    }
    return true;
}

CommandLine ParseCommandLine(const QStringList& arguments, const std::vector<Subcommand>& commands) {
    QCommandLineParser parser;
    // -platform and the other single-dash words of Qt are options, not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Whatever follows a command's name is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    for (const OptionText& o : Options())
        parser.addOption(o.valueName.isEmpty() ? QCommandLineOption(o.names)
                                               : QCommandLineOption(o.names, o.description, o.valueName));
    AddQtOptions(parser);
    if (!parser.parse(arguments)) return Failure(parser.errorText());

    CommandLine line;
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = CommandLine::Action::Help;
        line.text = HelpText(commands);
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = CommandLine::Action::Version;
        line.text = VersionText();
        return line;
    }
    for (const QString& value : parser.values(QStringLiteral("port"))) {
        int n = 0;
        QString path;
        QString why;
        if (!ParsePortOption(value, &n, &path, &why)) return Failure(PortOptionError(value, why));
        line.options.ports[n] = path;
    }
    if (parser.isSet(QStringLiteral("language"))) {
        const QString value = parser.value(QStringLiteral("language"));
        line.options.language = LanguageCode(value);
        if (line.options.language.isEmpty())
            return Failure(QStringLiteral("--language wants en or zh, not: %1").arg(value));
    }
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        line.command = FindSubcommand(commands, positional.first());
        if (!line.command) {
            QStringList names;
            for (const Subcommand& c : commands)
                names << c.name;
            return Failure(names.isEmpty()
                               ? QStringLiteral("unknown command '%1': this version has no commands")
                                     .arg(positional.first())
                               : QStringLiteral("unknown command '%1' (commands: %2)")
                                     .arg(positional.first(), names.join(QStringLiteral(", "))));
        }
        line.action = CommandLine::Action::Command;
        line.commandArguments = positional.mid(1);
    }
    return line;
}

QString HelpText(const std::vector<Subcommand>& commands) {
    QString text = QStringLiteral(
        "Usage: krvset [options]\n"
        "       krvset [options] COMMAND [arguments]\n"
        "\n"
        "Sets up and watches a KRV multi-channel temperature controller over Modbus (ASCII or RTU)\n"
        "on a serial port. Without a command it opens the window.\n"
        "\n"
        "Options:\n");
    const auto row = [&text](const QString& left, const QString& right) {
        text += QStringLiteral("  %1 %2\n").arg(left, -22).arg(right);
    };
    for (const OptionText& o : Options()) {
        QStringList names;
        for (const QString& n : o.names)
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString left = names.join(QStringLiteral(", "));
        if (!o.valueName.isEmpty()) left += QLatin1Char(' ') + o.valueName;
        row(left, o.description);
    }
    if (!commands.empty()) {
        text += QStringLiteral("\nCommands (run without a display; 'krvset COMMAND --help' for more):\n");
        for (const Subcommand& c : commands)
            row(c.name, c.summary);
    }
    text += QStringLiteral(
        "\n"
        "Settings are read from krvset.ini in ${XDG_CONFIG_HOME:-~/.config}/krvset/.\n"
        "Exit status: 0 on success, 2 for a wrong command line.");
    return text;
}

QString VersionText() {
    return QStringLiteral("krvset " KRV_VERSION);
}

}  // namespace krv
