#include "ui/MainTexts.h"

#include <QHash>

namespace krv {

namespace {

const QHash<QString, QString>& Texts() {
    static const QHash<QString, QString> texts = {
        {"MainProg", "VeyroKRV 通讯协议(1.90版)"},
        // Link bar.
        {"COMPL", "通讯埠"},
        {"BaudPL", "传输速率"},
        {"LengthPL", "位元长度"},
        {"ParityPL", "同步位元"},
        {"StopBitPL", "停止位元"},
        {"ComAddrPL", "通讯位址"},
        {"StartBt", "通讯连接"},
        {"StartBtConnected", "通讯不连接"},
        // Regions.
        {"STATUSBox", "内部状态显示"},
        {"OPBox", "输出参数设定"},
        {"LevelBox", "输出参数设定"},
        {"InputBox", "输入参数设定"},
        {"CtrlBox", "控制参数设定"},
        {"ALMBox", "警报参数设定"},
        // Live status.
        {"Ch1Lb", "第一通道"},
        {"Ch2Lb", "第二通道"},
        {"Ch3Lb", "第三通道"},
        {"Ch4Lb", "第四通道"},
        {"Ch5Lb", "第五通道"},
        {"Ch6Lb", "第六通道"},
        {"Ch7Lb", "第七通道"},
        {"Ch8Lb", "第八通道"},
        {"PVLb", "量测值"},
        {"SVLb", "设定值"},
        {"LEDLb", "灯号状态"},
        {"Out1Lb", "输出一(%)"},
        {"Out2Lb", "输出二(%)"},
        // Output parameters and the reduced view: row labels and mode-panel captions.
        {"RUNLb", "执行/停止"},
        {"CtrlMethodLb", "控制方式"},
        {"OutMode1Lb", "输出模式(主)"},
        {"OutMode2Lb", "输出模式(副)"},
        {"LevelRUNLb", "执行/停止"},
        {"LevelSVLb", "设定值/调谐"},
        {"RUN", "执行"},
        {"STOP", "停止"},
        {"HOLD", "暂停"},
        {"END", "结束"},
        {"ONF", "开关"},
        {"MAN", "手动"},
        {"PRG", "程序"},
        {"HEAT", "加热"},
        {"COOL", "冷却"},
        {"LIN", "比例"},
        {"HEAT2", "加热"},
        {"COOL2", "冷却"},
        {"ALM", "警报"},
        // Input parameters.
        {"InputLb", "输入种类"},
        {"HiLimitLb", "上限值/下限值"},
        {"LoLimitLb", "设定/补偿"},
        {"EvtLb", "Evt/比率"},
        // Control parameters.
        {"ATLb", "调谐/P 系数/不动"},
        {"PIDLb", "比例/积分/微分"},
        {"PDOfsLb", "PD/积分 默认值"},
        {"CycTimeLb", "控制周1/2 输出 上/下限"},
        {"OutputQtyLb", "输出1/2 %"},
        {"AnalogTuneLb", "模拟调整 上/下"},
        {"HystLb", "迟滞1/2/不动"},
        {"StartRampLb", "开始程序/步骤"},
        // Alarm parameters.
        {"ALM1ModeLb", "警报一模式"},
        {"ALM1HiLoLb", "上/下/延迟或CT"},
        {"ALM2ModeLb", "警报二模式"},
        {"ALM2HiLoLb", "上/下限/延迟"},
        // Bottom row.
        {"CommSetupBt", "通讯设定"},
        {"SecretSetupBt", "密码设定"},
        {"ProgramBt", "程序规划设定"},
        {"MonitorBt", "通讯监视"},
        {"TrendBt", "趋势图"},
        {"LevelBt", "阶层_0"},
        {"VersionLB", "韧件版本"},
        {"PasswordLb", "密码输入"},
        // Status line: what became of the operator's entries and commands. %1 is the setting
        // ("第一通道 积分时间"), %2 the value as typed or sent.
        {"EntryNotNumber", "%1: \"%2\" 不是数值, 已显示控制器的值"},
        {"EntryOutOfRange", "%1: %2 超出范围 (%3 至 %4), 已显示控制器的值"},
        {"WriteRefused", "%1: %2 被控制器拒绝 (%3), 已显示控制器的值"},
        {"CommandRefused", "%1 被控制器拒绝 (%2)"},
        {"Exception01", "异常码 01: 不支持的功能"},
        {"Exception02", "异常码 02: 无此位址"},
        {"Exception03", "异常码 03: 数值不被接受"},
        {"Exception04", "异常码 04: 控制器执行失败"},
        {"ExceptionOther", "异常码 %1"},
        {"UnlockWrong", "密码输入: 密码错误, 控制器未解锁"},
        {"UnlockLevel", "密码输入: 阶层须为 1 至 8 (阶层一位数加四位数密码)"},
        {"RegisterAt", "位址 %1"},
        {"InputType", "输入种类"},
        {"AlarmMode", "警报模式"},
        {"AutoTune", "自动调谐"},
        {"ChannelSwitch", "通道开关"},
        {"TempUnit", "温度单位"},
    };
    return texts;
}

// The index of an entry is the value written to the controller.
const QStringList kAlarmModes = {
    "无警报功能",      // 0 no alarm function
    "温度上下限",      // 1
    "温度上限",        // 2
    "温度下限",        // 3
    "逆温度上下限",    // 4 inverse
    "绝对温度上下限",  // 5 absolute
    "绝对温度上限",    // 6
    "绝对温度下限",    // 7
    "待机温度上下限",  // 8 standby
    "待机温度上限",    // 9
    "待机温度下限",    // 10
    "磁滞上限警报",    // 11 hysteresis
    "磁滞下限警报",    // 12
};
const QString kCurrentAlarm = "CT警报上下限";  // 13: only alarm 1 of channels 1..4 has a current sensor

const QHash<QString, QStringList>& Lists() {
    static const QHash<QString, QStringList> lists = {
        {"AlarmModes", kAlarmModes},
        {"AlarmModesCT", kAlarmModes + QStringList{kCurrentAlarm}},
        {"ProgDisplay", {"程序_步骤", "设定值", "剩余时间"}},
        {"ComDataLen", {"7 位元", "8 位元"}},
        {"ComParity", {"无同位", "偶同位", "奇同位"}},
        {"ComStopBit", {"1 位元", "2 位元"}},
        // What each parameter edit row (Tag div 10) sets, for the status line.
        {"ParamNames",
         {"",
          "输入上限值",
          "输入下限值",
          "输入补偿",
          "P 系数",
          "比例带",
          "积分时间",
          "微分时间",
          "PD 默认值",
          "积分默认值",
          "不动带",
          "迟滞一",
          "迟滞二",
          "输出一控制周期",
          "输出二控制周期",
          "输出上限",
          "输出下限",
          "输出一",
          "输出二",
          "开始程序",
          "开始步骤",
          "警报上限",
          "警报下限",
          "设定值",
          "模拟调整上限",
          "模拟调整下限",
          "",
          "比率",
          "警报延迟",
          "Evt 设定"}},
    };
    return lists;
}

}  // namespace

QString MainText(const QString& key) {
    return Texts().value(key);
}

bool HasMainText(const QString& key) {
    return Texts().contains(key);
}

QStringList MainList(const QString& key) {
    return Lists().value(key);
}

QString ExceptionText(int code) {
    if (code >= 1 && code <= 4)
        return MainText(QStringLiteral("Exception%1").arg(code, 2, 10, QLatin1Char('0')));
    return MainText(QStringLiteral("ExceptionOther"))
        .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

QString ChannelSetting(int channel, const QString& setting) {
    return MainText(QStringLiteral("Ch%1Lb").arg(channel)) + QLatin1Char(' ') + setting;
}

}  // namespace krv
