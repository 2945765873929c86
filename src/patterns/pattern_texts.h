// Texts of the pattern grid and the pattern dialogs: how a set value, a step time and a link read in a
// cell, the grid's row labels, the editor's list entries and the operator messages.
#pragma once

#include <QString>
#include <QStringList>

namespace krv::prog {

// Texts are read through the translation of the window's language (context "Patterns").
QString InfoCaption();  // "信息"
// Caption of the toolkit's own error box (a number that does not convert): "错误".
QString ErrorCaption();

// Set value in tenths: 2575 -> "257.5", -5 -> "-0.5", 0 -> "0.0".
QString SetValueText(int tenths);
// Step time in minutes as hours and minutes, each at least two digits: 65 -> "01:05". With capped, hours
// above 15 show as 15 and minutes above 59 as 59 (the way a loaded file is shown).
QString TimeText(int minutes, bool capped = false);
// 8 -> "程序结束", 9 -> "执行结束", any other n -> "程序 " followed by n.
QString LinkText(int link);
// The toolkit's message for a text that is not a whole number.
QString ConversionErrorText(const QString& token);

// Grid: row labels of the fixed column (row 0 has none) and the pattern heads of the fixed row.
QString RowLabel(int row);
QString PatternHead(int pattern);

// Editor list entries.
QStringList MaxStepItems();       // "0".."7"
QStringList StepLinkItems();      // "程序0".."程序7", "程序结束", "执行结束"
QStringList HourItems();          // "0".."15"
QStringList ChannelItems();       // "第1通道".."第8通道"
QStringList StartPatternItems();  // "程序0".."程序7"
QStringList StartStepItems();     // "步骤0".."步骤7"

}  // namespace krv::prog
