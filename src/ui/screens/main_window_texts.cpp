/*
 * Holds the window's wording in two lookup tables, single texts and ordered lists, and hands it
 * out translated. The tables store untranslated source literals; MainText and MainList pass them
 * through QCoreApplication::translate on each call, so a lookup follows the translators installed
 * at that moment. ExceptionText and ChannelSetting compose longer phrases and fetch their parts
 * through MainText. Both tables are built on first use and only read afterwards. The context
 * "MainWindow" must be the same in the table markers and in the translate calls, or the
 * translation is not found.
 */
#include "ui/screens/main_window_texts.h"

#include <QCoreApplication>
#include <QHash>
#include <vector>

namespace krv {

namespace {

// QT_TRANSLATE_NOOP leaves the literal unchanged and merely marks it for lupdate, so the map can
// hold plain pointers: string literals live as long as the program. Nothing is translated here
// yet; code that showed these pointers directly would bypass the translators. Keys match exactly,
// letter case included, so "VersionLB" is not found as "VersionLb".
const QHash<QString, const char*>& Texts() {
    // Keys have to stay unique, because a later entry with the same key replaces the earlier one
    // in a QHash; a wording may repeat, as it does for "HEAT" and "HEAT2". In the messages near
    // the end, %1 to %4 are filled in through arg(), so an edited or translated text must keep the
    // same place numbers, though it may put them in another order.
    static const QHash<QString, const char*> texts = {
        {"MainProg", QT_TRANSLATE_NOOP("MainWindow", "VeyroKRV 通讯协议(1.90版)")},
        // Link bar.
        {"COMPL", QT_TRANSLATE_NOOP("MainWindow", "通讯埠")},
        {"BaudPL", QT_TRANSLATE_NOOP("MainWindow", "传输速率")},
        {"LengthPL", QT_TRANSLATE_NOOP("MainWindow", "位元长度")},
        {"ParityPL", QT_TRANSLATE_NOOP("MainWindow", "同步位元")},
        {"StopBitPL", QT_TRANSLATE_NOOP("MainWindow", "停止位元")},
        {"ComAddrPL", QT_TRANSLATE_NOOP("MainWindow", "通讯位址")},
        {"StartBt", QT_TRANSLATE_NOOP("MainWindow", "通讯连接")},
        {"StartBtConnected", QT_TRANSLATE_NOOP("MainWindow", "通讯不连接")},
        {"ConnectStatus", QT_TRANSLATE_NOOP("MainWindow", "通讯状态")},  // the lamp, for screen readers
        // Regions.
        {"STATUSBox", QT_TRANSLATE_NOOP("MainWindow", "内部状态显示")},
        {"OPBox", QT_TRANSLATE_NOOP("MainWindow", "输出参数设定")},
        {"LevelBox", QT_TRANSLATE_NOOP("MainWindow", "输出参数设定")},
        {"InputBox", QT_TRANSLATE_NOOP("MainWindow", "输入参数设定")},
        {"CtrlBox", QT_TRANSLATE_NOOP("MainWindow", "控制参数设定")},
        {"ALMBox", QT_TRANSLATE_NOOP("MainWindow", "警报参数设定")},
        // Live status.
        {"Ch1Lb", QT_TRANSLATE_NOOP("MainWindow", "第一通道")},
        {"Ch2Lb", QT_TRANSLATE_NOOP("MainWindow", "第二通道")},
        {"Ch3Lb", QT_TRANSLATE_NOOP("MainWindow", "第三通道")},
        {"Ch4Lb", QT_TRANSLATE_NOOP("MainWindow", "第四通道")},
        {"Ch5Lb", QT_TRANSLATE_NOOP("MainWindow", "第五通道")},
        {"Ch6Lb", QT_TRANSLATE_NOOP("MainWindow", "第六通道")},
        {"Ch7Lb", QT_TRANSLATE_NOOP("MainWindow", "第七通道")},
        {"Ch8Lb", QT_TRANSLATE_NOOP("MainWindow", "第八通道")},
        {"PVLb", QT_TRANSLATE_NOOP("MainWindow", "量测值")},
        {"SVLb", QT_TRANSLATE_NOOP("MainWindow", "设定值")},
        {"LEDLb", QT_TRANSLATE_NOOP("MainWindow", "灯号状态")},
        {"Out1Lb", QT_TRANSLATE_NOOP("MainWindow", "输出一(%)")},
        {"Out2Lb", QT_TRANSLATE_NOOP("MainWindow", "输出二(%)")},
        // Output parameters and the reduced view: row labels and mode-panel captions.
        {"RUNLb", QT_TRANSLATE_NOOP("MainWindow", "执行/停止")},
        {"CtrlMethodLb", QT_TRANSLATE_NOOP("MainWindow", "控制方式")},
        {"OutMode1Lb", QT_TRANSLATE_NOOP("MainWindow", "输出模式(主)")},
        {"OutMode2Lb", QT_TRANSLATE_NOOP("MainWindow", "输出模式(副)")},
        {"LevelRUNLb", QT_TRANSLATE_NOOP("MainWindow", "执行/停止")},
        {"LevelSVLb", QT_TRANSLATE_NOOP("MainWindow", "设定值/调谐")},
        {"RUN", QT_TRANSLATE_NOOP("MainWindow", "执行")},
        {"STOP", QT_TRANSLATE_NOOP("MainWindow", "停止")},
        {"HOLD", QT_TRANSLATE_NOOP("MainWindow", "暂停")},
        {"END", QT_TRANSLATE_NOOP("MainWindow", "结束")},
        {"ONF", QT_TRANSLATE_NOOP("MainWindow", "开关")},
        {"MAN", QT_TRANSLATE_NOOP("MainWindow", "手动")},
        {"PRG", QT_TRANSLATE_NOOP("MainWindow", "程序")},
        {"HEAT", QT_TRANSLATE_NOOP("MainWindow", "加热")},
        {"COOL", QT_TRANSLATE_NOOP("MainWindow", "冷却")},
        {"LIN", QT_TRANSLATE_NOOP("MainWindow", "比例")},
        {"HEAT2", QT_TRANSLATE_NOOP("MainWindow", "加热")},
        {"COOL2", QT_TRANSLATE_NOOP("MainWindow", "冷却")},
        {"ALM", QT_TRANSLATE_NOOP("MainWindow", "警报")},
        // Input parameters.
        {"InputLb", QT_TRANSLATE_NOOP("MainWindow", "输入种类")},
        {"HiLimitLb", QT_TRANSLATE_NOOP("MainWindow", "上限值/下限值")},
        {"LoLimitLb", QT_TRANSLATE_NOOP("MainWindow", "设定/补偿")},
        {"EvtLb", QT_TRANSLATE_NOOP("MainWindow", "Evt/比率")},
        // Control parameters.
        {"ATLb", QT_TRANSLATE_NOOP("MainWindow", "调谐/P 系数/不动")},
        {"PIDLb", QT_TRANSLATE_NOOP("MainWindow", "比例/积分/微分")},
        {"PDOfsLb", QT_TRANSLATE_NOOP("MainWindow", "PD/积分 默认值")},
        {"CycTimeLb", QT_TRANSLATE_NOOP("MainWindow", "控制周1/2 输出 上/下限")},
        {"OutputQtyLb", QT_TRANSLATE_NOOP("MainWindow", "输出1/2 %")},
        {"AnalogTuneLb", QT_TRANSLATE_NOOP("MainWindow", "模拟调整 上/下")},
        {"HystLb", QT_TRANSLATE_NOOP("MainWindow", "迟滞1/2/不动")},
        {"StartRampLb", QT_TRANSLATE_NOOP("MainWindow", "开始程序/步骤")},
        // Alarm parameters.
        {"ALM1ModeLb", QT_TRANSLATE_NOOP("MainWindow", "警报一模式")},
        {"ALM1HiLoLb", QT_TRANSLATE_NOOP("MainWindow", "上/下/延迟或CT")},
        {"ALM2ModeLb", QT_TRANSLATE_NOOP("MainWindow", "警报二模式")},
        {"ALM2HiLoLb", QT_TRANSLATE_NOOP("MainWindow", "上/下限/延迟")},
        // Bottom row.
        {"CommSetupBt", QT_TRANSLATE_NOOP("MainWindow", "通讯设定")},
        {"SecretSetupBt", QT_TRANSLATE_NOOP("MainWindow", "密码设定")},
        {"ProgramBt", QT_TRANSLATE_NOOP("MainWindow", "程序规划设定")},
        {"MonitorBt", QT_TRANSLATE_NOOP("MainWindow", "通讯监视")},
        {"TrendBt", QT_TRANSLATE_NOOP("MainWindow", "趋势图")},
        {"BackupBt", QT_TRANSLATE_NOOP("MainWindow", "备份/还原")},
        {"LevelBt", QT_TRANSLATE_NOOP("MainWindow", "阶层_0")},
        {"VersionLB", QT_TRANSLATE_NOOP("MainWindow", "韧件版本")},
        {"PasswordLb", QT_TRANSLATE_NOOP("MainWindow", "密码输入")},
        // Status line: what became of the operator's entries and commands. %1 is the setting
        // ("第一通道 积分时间"), %2 the value as typed or sent.
        {"EntryNotNumber", QT_TRANSLATE_NOOP("MainWindow", "%1: \"%2\" 不是数值, 已显示控制器的值")},
        {"EntryOutOfRange", QT_TRANSLATE_NOOP("MainWindow", "%1: %2 超出范围 (%3 至 %4), 已显示控制器的值")},
        {"WriteRefused", QT_TRANSLATE_NOOP("MainWindow", "%1: %2 被控制器拒绝 (%3), 已显示控制器的值")},
        {"EntryNotConnected",
         QT_TRANSLATE_NOOP("MainWindow", "%1 没有写入: 通讯未连接, 请先按 \"通讯连接\"")},
        {"CommandRefused", QT_TRANSLATE_NOOP("MainWindow", "%1 被控制器拒绝 (%2)")},
        {"Exception01", QT_TRANSLATE_NOOP("MainWindow", "异常码 01: 不支持的功能")},
        {"Exception02", QT_TRANSLATE_NOOP("MainWindow", "异常码 02: 无此位址")},
        {"Exception03", QT_TRANSLATE_NOOP("MainWindow", "异常码 03: 数值不被接受")},
        {"Exception04", QT_TRANSLATE_NOOP("MainWindow", "异常码 04: 控制器执行失败")},
        {"ExceptionOther", QT_TRANSLATE_NOOP("MainWindow", "异常码 %1")},
        {"UnlockWrong", QT_TRANSLATE_NOOP("MainWindow", "密码输入: 密码错误, 控制器未解锁")},
        {"UnlockLevel",
         QT_TRANSLATE_NOOP("MainWindow", "密码输入: 阶层须为 1 至 8 (阶层一位数加四位数密码)")},
        {"RegisterAt", QT_TRANSLATE_NOOP("MainWindow", "位址 %1")},
        {"FactoryRestored",
         QT_TRANSLATE_NOOP("MainWindow",
                           "控制器已回复出厂设定值, 通讯已结束; 通讯设定已改为 38400bps 7 位元 偶同位 "
                           "1 位元 ASCII 位址 1, 请重新连接")},
        {"PasswordsReset", QT_TRANSLATE_NOOP("MainWindow", "控制器密码已重置, 通讯已结束, 请重新连接")},
        {"InputType", QT_TRANSLATE_NOOP("MainWindow", "输入种类")},
        {"AlarmMode", QT_TRANSLATE_NOOP("MainWindow", "警报模式")},
        {"AutoTune", QT_TRANSLATE_NOOP("MainWindow", "自动调谐")},
        {"ChannelSwitch", QT_TRANSLATE_NOOP("MainWindow", "通道开关")},
        {"TempUnit", QT_TRANSLATE_NOOP("MainWindow", "温度单位")},
    };
    return texts;
}

// The index of an entry is the value written to the controller.
const std::vector<const char*> kAlarmModes = {
    QT_TRANSLATE_NOOP("MainWindow", "无警报功能"),      // 0 no alarm function
    QT_TRANSLATE_NOOP("MainWindow", "温度上下限"),      // 1
    QT_TRANSLATE_NOOP("MainWindow", "温度上限"),        // 2
    QT_TRANSLATE_NOOP("MainWindow", "温度下限"),        // 3
    QT_TRANSLATE_NOOP("MainWindow", "逆温度上下限"),    // 4 inverse
    QT_TRANSLATE_NOOP("MainWindow", "绝对温度上下限"),  // 5 absolute
    QT_TRANSLATE_NOOP("MainWindow", "绝对温度上限"),    // 6
    QT_TRANSLATE_NOOP("MainWindow", "绝对温度下限"),    // 7
    QT_TRANSLATE_NOOP("MainWindow", "待机温度上下限"),  // 8 standby
    QT_TRANSLATE_NOOP("MainWindow", "待机温度上限"),    // 9
    QT_TRANSLATE_NOOP("MainWindow", "待机温度下限"),    // 10
    QT_TRANSLATE_NOOP("MainWindow", "磁滞上限警报"),    // 11 hysteresis
    QT_TRANSLATE_NOOP("MainWindow", "磁滞下限警报"),    // 12
};
// Kept out of kAlarmModes so that the shared list ends at 12 and a drop-down filled from it cannot
// offer mode 13.
const char* const kCurrentAlarm = QT_TRANSLATE_NOOP(
    "MainWindow", "CT警报上下限");  // 13: only alarm 1 of channels 1..4 has a current sensor

// Copies the common list before appending, which leaves kAlarmModes itself at 13 entries for
// "AlarmModes". The extra text gets its code from its position: after entries 0 to 12 it lands at
// 13. An entry added to kAlarmModes would push it to 14, and choosing it would then write 14.
std::vector<const char*> WithCurrentAlarm() {
    std::vector<const char*> modes = kAlarmModes;
    modes.push_back(kCurrentAlarm);
    return modes;
}

// The order of a list is part of its meaning. In "ParamNames" the position is a field's Tag
// divided by 10: Tag 63 gives 6, the integral time, for channel 3. The empty strings at 0 and 26
// hold places without a name; removing one would shift the names after it and the status line
// would report the wrong setting.
const QHash<QString, std::vector<const char*>>& Lists() {
    // The alarm lists are copied from kAlarmModes on the first call. That call has to come after
    // this file's globals are constructed, so not from the initialiser of a global in another
    // file, where kAlarmModes could still be empty and the lists would stay that way.
    static const QHash<QString, std::vector<const char*>> lists = {
        {"AlarmModes", kAlarmModes},
        {"AlarmModesCT", WithCurrentAlarm()},
        {"ProgDisplay",
         {QT_TRANSLATE_NOOP("MainWindow", "程序_步骤"), QT_TRANSLATE_NOOP("MainWindow", "设定值"),
          QT_TRANSLATE_NOOP("MainWindow", "剩余时间")}},
        {"ComDataLen",
         {QT_TRANSLATE_NOOP("MainWindow", "7 位元"), QT_TRANSLATE_NOOP("MainWindow", "8 位元")}},
        {"ComParity",
         {QT_TRANSLATE_NOOP("MainWindow", "无同位"), QT_TRANSLATE_NOOP("MainWindow", "偶同位"),
          QT_TRANSLATE_NOOP("MainWindow", "奇同位")}},
        {"ComStopBit",
         {QT_TRANSLATE_NOOP("MainWindow", "1 位元"), QT_TRANSLATE_NOOP("MainWindow", "2 位元")}},
        // What each parameter edit row (Tag div 10) sets, for the status line.
        {"ParamNames",
         {"",
          QT_TRANSLATE_NOOP("MainWindow", "输入上限值"),
          QT_TRANSLATE_NOOP("MainWindow", "输入下限值"),
          QT_TRANSLATE_NOOP("MainWindow", "输入补偿"),
          QT_TRANSLATE_NOOP("MainWindow", "P 系数"),
          QT_TRANSLATE_NOOP("MainWindow", "比例带"),
          QT_TRANSLATE_NOOP("MainWindow", "积分时间"),
          QT_TRANSLATE_NOOP("MainWindow", "微分时间"),
          QT_TRANSLATE_NOOP("MainWindow", "PD 默认值"),
          QT_TRANSLATE_NOOP("MainWindow", "积分默认值"),
          QT_TRANSLATE_NOOP("MainWindow", "不动带"),
          QT_TRANSLATE_NOOP("MainWindow", "迟滞一"),
          QT_TRANSLATE_NOOP("MainWindow", "迟滞二"),
          QT_TRANSLATE_NOOP("MainWindow", "输出一控制周期"),
          QT_TRANSLATE_NOOP("MainWindow", "输出二控制周期"),
          QT_TRANSLATE_NOOP("MainWindow", "输出上限"),
          QT_TRANSLATE_NOOP("MainWindow", "输出下限"),
          QT_TRANSLATE_NOOP("MainWindow", "输出一"),
          QT_TRANSLATE_NOOP("MainWindow", "输出二"),
          QT_TRANSLATE_NOOP("MainWindow", "开始程序"),
          QT_TRANSLATE_NOOP("MainWindow", "开始步骤"),
          QT_TRANSLATE_NOOP("MainWindow", "警报上限"),
          QT_TRANSLATE_NOOP("MainWindow", "警报下限"),
          QT_TRANSLATE_NOOP("MainWindow", "设定值"),
          QT_TRANSLATE_NOOP("MainWindow", "模拟调整上限"),
          QT_TRANSLATE_NOOP("MainWindow", "模拟调整下限"),
          "",
          QT_TRANSLATE_NOOP("MainWindow", "比率"),
          QT_TRANSLATE_NOOP("MainWindow", "警报延迟"),
          QT_TRANSLATE_NOOP("MainWindow", "Evt 设定")}},
    };
    return lists;
}

}  // namespace

// Translates at the moment of the call, so a text that a caller has kept does not change when
// another translator is installed; it has to be fetched again. Where no translation matches, Qt
// returns the source text itself, here the Chinese one.
QString MainText(const QString& key) {
    // For a key that is not in the table, value() gives a null pointer; the test below turns it
    // into an empty string, so translate does not receive it.
    const char* text = Texts().value(key);
    return text ? QCoreApplication::translate("MainWindow", text) : QString();
}

// Tells whether a key is in the table without translating anything. It searches the single texts,
// not the lists, so "AlarmModes" gives false.
bool HasMainText(const QString& key) {
    return Texts().contains(key);
}

// Keeps the order and number of the entries, because the index of an item can be the value that
// goes to the controller, as with the alarm modes.
QStringList MainList(const QString& key) {
    QStringList items;
    // The copy that value() returns lives for the whole loop. An unknown key yields an empty
    // vector, so the loop body does not run.
    for (const char* text : Lists().value(key))
        items << QCoreApplication::translate("MainWindow", text);
    return items;
}

// Codes 1 to 4 have a wording of their own; another code is shown as its number, so the operator
// can still quote it.
QString ExceptionText(int code) {
    // The number is padded to two digits to match the table's keys: 3 becomes "Exception03".
    // Unpadded it would be "Exception3", which is not in the table, and the text would come back
    // empty.
    if (code >= 1 && code <= 4)
        return MainText(QStringLiteral("Exception%1").arg(code, 2, 10, QLatin1Char('0')));
    // The number is written as two upper-case hexadecimal digits: 10 appears as 0A, 17 as 11.
    return MainText(QStringLiteral("ExceptionOther"))
        .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

// The setting is passed as finished text, not as a key. Channel 3 is looked up as "Ch3Lb" and
// joined to it by a space. Keys exist for channels 1 to 8; with another number the first part is
// empty and the result starts with the space, so the channel has to be checked beforehand.
QString ChannelSetting(int channel, const QString& setting) {
    return MainText(QStringLiteral("Ch%1Lb").arg(channel)) + QLatin1Char(' ') + setting;
}

}  // namespace krv
