#include "patterns/PatternTexts.h"

#include <cstdlib>

namespace krv::prog {

namespace {

QString TwoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A negative part keeps its sign in front of the two digits ("-05").
QString SignedTwoDigits(int v) {
    return v < 0 ? QStringLiteral("-") + TwoDigits(-v) : TwoDigits(v);
}

QStringList Numbered(const QString& prefix, int first, int last, const QString& suffix = QString()) {
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << prefix + QString::number(n) + suffix;
    return out;
}

}  // namespace

QString SetValueText(int tenths) {
    const long long v = tenths;  // |INT_MIN| does not fit an int
    const long long a = std::llabs(v);
    return (v < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10) + QLatin1Char('.') +
           QString::number(a % 10);
}

QString TimeText(int minutes, bool capped) {
    int hours = minutes / 60;
    int mins = minutes % 60;
    if (capped) {
        if (hours > 15) hours = 15;
        if (mins > 59) mins = 59;
    }
    return SignedTwoDigits(hours) + QLatin1Char(':') + SignedTwoDigits(mins);
}

QString LinkText(int link) {
    if (link == 8) return QStringLiteral("程序结束");
    if (link == 9) return QStringLiteral("执行结束");
    return QStringLiteral("程序 ") + QString::number(link);
}

QString ConversionErrorText(const QString& token) {
    return QStringLiteral("'%1' is not a valid integer value.").arg(token);
}

QString RowLabel(int row) {
    if (row == 1) return QStringLiteral("有效步骤");
    if (row == 18) return QStringLiteral("执行回");
    if (row == 19) return QStringLiteral("连接程序");
    if (row >= 2 && row <= 17) {
        const int step = (row - 2) / 2;
        return (row % 2 == 0 ? QStringLiteral("目标设定 ") : QStringLiteral("设定时间 ")) +
               QString::number(step);
    }
    return QString();
}

QString PatternHead(int pattern) {
    return QStringLiteral("程序 ") + QString::number(pattern);
}

QStringList MaxStepItems() {
    return Numbered(QString(), 0, 7);
}

QStringList StepLinkItems() {
    return Numbered(QStringLiteral("程序"), 0, 7) << QStringLiteral("程序结束") << QStringLiteral("执行结束");
}

QStringList HourItems() {
    return Numbered(QString(), 0, 15);
}

QStringList ChannelItems() {
    return Numbered(QStringLiteral("第"), 1, 8, QStringLiteral("通道"));
}

QStringList StartPatternItems() {
    return Numbered(QStringLiteral("程序"), 0, 7);
}

QStringList StartStepItems() {
    return Numbered(QStringLiteral("步骤"), 0, 7);
}

}  // namespace krv::prog
