/*
 * Turns stored integers into the texts of grid cells, labels and list entries. The functions hold
 * no state and look translations up on each call, so a text already written to a control does not
 * change by itself. Numbered builds the runs of list entries, while the time texts go through the
 * two-digit helpers.
 */
#include "patterns/pattern_texts.h"

#include <QCoreApplication>
#include <cstdlib>

namespace krv::prog {

namespace {

QString TwoDigits(int v) {
    // Two is a minimum width: 5 gives "05", but 100 stays "100".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A negative part keeps its sign in front of the two digits ("-05").
QString SignedTwoDigits(int v) {
    // Padding -5 directly would count the sign as one of the two places and give "-5".
    return v < 0 ? QStringLiteral("-") + TwoDigits(-v) : TwoDigits(v);
}

// pattern: a translated text with %1 for the number.
QStringList Numbered(const QString& pattern, int first, int last) {
    QStringList out;
    // Both ends are included, so 0 to 7 gives eight entries.
    for (int n = first; n <= last; ++n)
        out << pattern.arg(n);
    return out;
}

}  // namespace

QString InfoCaption() {
    return QCoreApplication::translate("Patterns", "信息");
}

QString ErrorCaption() {
    return QCoreApplication::translate("Patterns", "错误");
}

QString SetValueText(int tenths) {
    const long long v = tenths;  // |INT_MIN| does not fit an int
    const long long a = std::llabs(v);
    // The sign is written separately because -7 / 10 is 0 and would lose it; -7 reads "-0.7".
    return (v < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10) + QLatin1Char('.') +
           QString::number(a % 10);
}

QString TimeText(int minutes, bool capped) {
    // Division truncates toward zero, so both parts of a negative time carry the sign: -65 reads
    // "-01:-05".
    int hours = minutes / 60;
    int mins = minutes % 60;
    if (capped) {
        // Hours are capped on their own and the minutes kept: 1000 minutes is 16:40 and shows as
        // "15:40".
        if (hours > 15) hours = 15;
        if (mins > 59) mins = 59;
    }
    return SignedTwoDigits(hours) + QLatin1Char(':') + SignedTwoDigits(mins);
}

QString LinkText(int link) {
    if (link == 8) return QCoreApplication::translate("Patterns", "程序结束");
    if (link == 9) return QCoreApplication::translate("Patterns", "执行结束");
    return QCoreApplication::translate("Patterns", "程序 %1").arg(link);
}

QString ConversionErrorText(const QString& token) {
    return QStringLiteral("'%1' is not a valid integer value.").arg(token);
}

QString RowLabel(int row) {
    if (row == 1) return QCoreApplication::translate("Patterns", "有效步骤");
    if (row == 18) return QCoreApplication::translate("Patterns", "执行回");
    if (row == 19) return QCoreApplication::translate("Patterns", "连接程序");
    if (row >= 2 && row <= 17) {
        // Each step owns an even and an odd row: 8 and 9 both give step 3.
        const int step = (row - 2) / 2;
        return (row % 2 == 0 ? QCoreApplication::translate("Patterns", "目标设定 %1")
                             : QCoreApplication::translate("Patterns", "设定时间 %1"))
            .arg(step);
    }
    return QString();
}

QString PatternHead(int pattern) {
    return QCoreApplication::translate("Patterns", "程序 %1").arg(pattern);
}

QStringList MaxStepItems() {
    return Numbered(QStringLiteral("%1"), 0, 7);
}

QStringList StepLinkItems() {
    // The two end entries follow at indexes 8 and 9, so an entry's index equals the link number
    // LinkText reads.
    return Numbered(QCoreApplication::translate("Patterns", "程序%1"), 0, 7)
           << QCoreApplication::translate("Patterns", "程序结束")
           << QCoreApplication::translate("Patterns", "执行结束");
}

QStringList HourItems() {
    return Numbered(QStringLiteral("%1"), 0, 15);
}

QStringList ChannelItems() {
    return Numbered(QCoreApplication::translate("Patterns", "第%1通道"), 1, 8);
}

QStringList StartPatternItems() {
    return Numbered(QCoreApplication::translate("Patterns", "程序%1"), 0, 7);
}

QStringList StartStepItems() {
    return Numbered(QCoreApplication::translate("Patterns", "步骤%1"), 0, 7);
}

}  // namespace krv::prog
