/*
 * Maps parameter edits to the registers they are written to and turns register words into display
 * text. Nothing here keeps state. A caller has to tell status codes from numbers first, because
 * FormatRegValue would print 0x8002 with 1 decimal as -3276.6.
 */
#include "model/register_map.h"

#include <QCoreApplication>

namespace krv::reg {

// A row's position is its key, so inserting or reordering rows would send edits to other
// registers. Tag 43 means row 4, channel 3: base 0x1050 gives register 0x1052, with 2 decimals.
const std::array<EditRow, 30> kEditRegisterTable = {{
    {0, 0},              // unused
    {kRangeHiWrite, 1},  // 1 RangeHi
    {kRangeLoWrite, 1},  // 2 RangeLo
    {kInputOfsWrite, 1},
    {kCoeffWrite, 2},
    {kPBWrite, 1},
    {kTIWrite, 0},
    {kTDWrite, 0},
    {kPDOFSWrite, 1},
    {kIOFSWrite, 1},
    {kDeadWrite, 1},  // 10 DEAD, ON_OFF_DEAD
    {kHyst1Write, 1},
    {kHyst2Write, 1},
    {kCycTime1Write, 0},
    {kCycTime2Write, 0},
    {kCtlMax, 1},  // 15
    {kCtlMin, 1},
    {kOut1LevelWrite, 1},
    {kOut2LevelWrite, 1},
    {kStartPattern, 0},
    {kStartStep, 0},  // 20
    {kAlarmHiWrite, 1},
    {kAlarmLoWrite, 1},
    {kSetValueWrite, 1},
    {kTuneHWrite, 0},
    {kTuneLWrite, 0},  // 25
    {0, 0},            // 26: no edit carries these Tags
    {kPropWrite, 0},
    {kAlarmDelayWrite, 0},
    {kEventSet, 0},  // 29
}};

}  // namespace krv::reg

namespace krv {

QString FormatRegValue(uint16_t word, int decimals) {
    const bool negative = word >= 0x8000;
    const int m = negative ? 65536 - word : word;
    // The sign is kept apart from the magnitude because the whole part may be 0: 0xFFFB with 1
    // decimal has m = 5 and gives -0.5.
    QString text = negative ? QStringLiteral("-") : QString();
    if (decimals <= 0) return text + QString::number(m);
    int p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    // The remainder is padded with zeros to the number of decimals: 105 with 2 decimals gives
    // 1.05, not 1.5.
    return text + QString::number(m / p) + QLatin1Char('.') +
           QStringLiteral("%1").arg(m % p, decimals, 10, QLatin1Char('0'));
}

QString StatusCodeText(uint16_t word) {
    switch (word) {
        case reg::kStatusMemory:
            return QCoreApplication::translate("Values", "记忆体错误");
        case reg::kStatusSensorOpen:
            return QCoreApplication::translate("Values", "传感器未接");
        case reg::kStatusNoGroupB:
            return QCoreApplication::translate("Values", "没有B群组");
        case reg::kStatusOutput:
            return QCoreApplication::translate("Values", "输出错误");
        case reg::kStatusInput:
            return QCoreApplication::translate("Values", "输入错误");
        case reg::kStatusChannelOff:
            return QCoreApplication::translate("Values", "信道禁能");
        // kStatusShortLayout ends up here too, having no text of its own.
        default:
            return QCoreApplication::translate("Values", "未知的错误");
    }
}

}  // namespace krv
