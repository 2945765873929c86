// Every Chinese text of the main window, in one table, assigned when the window is created and read
// through the translation of the window's language (context "MainWindow"). Keys are
// control names or family prefixes ("RUN" for RUN1..RUN8); the ASCII texts the window was designed
// with ("AT", "PID", "ON", the initial field values, the input types) stay with the form's tables.
#pragma once

#include <QString>
#include <QStringList>

namespace krv {

// The text of a key; an unknown key is an empty text.
QString MainText(const QString& key);
bool HasMainText(const QString& key);

// The lists: "AlarmModesCT" (alarm modes 0..13, with the current-transformer entry), "AlarmModes"
// (0..12), "ProgDisplay" (what a program channel's SV display shows), "ComDataLen", "ComParity",
// "ComStopBit" (the link bar's line settings). An unknown key is an empty list.
QStringList MainList(const QString& key);

// A Modbus exception code in the operator's words ("异常码 03: 数值不被接受").
QString ExceptionText(int code);
// "第三通道 积分时间": a setting of channel c (1..8).
QString ChannelSetting(int channel, const QString& setting);

}  // namespace krv
