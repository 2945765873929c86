/*
 * Turns a short ASCII key into the text shown to the operator in the current language. A table
 * built on first use maps each key to a Chinese source string, and the lookup passes that string
 * to Qt's translator under the context "Backup", so the Chinese is both the translation key and
 * the fallback when no translation is installed. Texts with numbered markers come back with the
 * markers still in place, and the caller fills them with arg(). Nothing here changes after the
 * table is built.
 */
#include "backup/backup_texts.h"

#include <QCoreApplication>
#include <QHash>

namespace krv::backup {

namespace {

// Built once, on the first call; C++ guarantees that a local static is initialised by one thread
// while others wait. QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for lupdate,
// so the table holds untranslated source strings and no translator has to be installed when it is
// built. The context in each entry must stay "Backup", the one the lookup uses, or the translation
// is not found. A key entered twice would compile, and the later entry would replace the earlier
// one.
const QHash<QString, const char*>& Texts() {
    static const QHash<QString, const char*> texts = {
        {"NotConnected", QT_TRANSLATE_NOOP("Backup", "未连接控制器")},
        {"ConnectionLost", QT_TRANSLATE_NOOP("Backup", "与控制器的连接中断")},
        {"Cancelled", QT_TRANSLATE_NOOP("Backup", "已取消")},
        {"Reading", QT_TRANSLATE_NOOP("Backup", "读取中")},
        {"Writing", QT_TRANSLATE_NOOP("Backup", "写入中")},
        {"Locked", QT_TRANSLATE_NOOP("Backup", "控制器已上锁(存取等级 %1):请先解锁")},
        {"NoAnswerReading", QT_TRANSLATE_NOOP("Backup", "控制器没有回应,无法读完所有参数")},
        {"RepliesRefused",
         QT_TRANSLATE_NOOP("Backup", "线路上来了 %1 个回复,没有一个是所请求的回答;最后一个:%2")},
        {"NotAllRead", QT_TRANSLATE_NOOP("Backup", "控制器有回应,但没有给出:%1")},
        {"NotReadLine", QT_TRANSLATE_NOOP("Backup", "未读到 %1(寄存器 %2)")},
        {"NoAnswerWriting", QT_TRANSLATE_NOOP("Backup", "控制器没有回应 %1(寄存器 %2)的写入")},
        {"BackupDone", QT_TRANSLATE_NOOP("Backup", "已读取 %1 个参数和 %2 个程序字(%3 通道,版本 %4)")},
        {"BackupDoneNoUnit",
         QT_TRANSLATE_NOOP(
             "Backup",
             "已读取 %1 个参数和 %2 个程序字(%3 通道,版本 %4);温度单位未读取(只在存取等级 0 读取)")},
        {"CompareSame", QT_TRANSLATE_NOOP("Backup", "文件与控制器相同")},
        {"ComparePartial",
         QT_TRANSLATE_NOOP("Backup", "文件的设定与控制器相同,但控制器有文件没有的设定,未比较")},
        {"CompareDiffers", QT_TRANSLATE_NOOP("Backup", "文件与控制器有 %1 处不同")},
        {"DiffLine", QT_TRANSLATE_NOOP("Backup", "%1:文件 %2,控制器 %3")},
        {"NothingWritten", QT_TRANSLATE_NOOP("Backup", "未写入任何值。")},
        {"RestoreDeclined", QT_TRANSLATE_NOOP("Backup", "还原已取消,未写入任何值")},
        {"NoPlaceLine", QT_TRANSLATE_NOOP("Backup", "未还原 %1:控制器没有此通道或警报")},
        {"RefusedLine", QT_TRANSLATE_NOOP("Backup", "被拒绝 %1(寄存器 %2,异常码 %3)")},
        {"NotVerifiedLine", QT_TRANSLATE_NOOP("Backup", "未验证 %1(寄存器 %2):写入 %3,读回 %4")},
        {"NotWrittenLine", QT_TRANSLATE_NOOP("Backup", "未写入 %1(寄存器 %2)")},
        {"UnansweredLine", QT_TRANSLATE_NOOP("Backup", "可能已写入 %1(寄存器 %2):控制器没有回应这次写入")},
        {"RestoreDone", QT_TRANSLATE_NOOP("Backup", "还原完成:写入 %1 个值,全部验证无误")},
        {"RestoreIncomplete",
         QT_TRANSLATE_NOOP("Backup", "还原未完成:写入 %1 个值;%2 个被拒绝,%3 个未验证,%4 个无处还原")},
        {"RestoreBroken", QT_TRANSLATE_NOOP("Backup", "还原中断:%1;已写入 %2 个值")},
        {"FileTooBig", QT_TRANSLATE_NOOP("Backup", "文件过大(%1 字节),不是控制器文件")},
        {"NotJson", QT_TRANSLATE_NOOP("Backup", "文件不是有效的 JSON:%1(位置 %2)")},
        {"NotControllerFile", QT_TRANSLATE_NOOP("Backup", "这不是 krvset 控制器文件")},
        {"BadFormatVersion", QT_TRANSLATE_NOOP("Backup", "文件的格式版本无效")},
        {"NewerFormat", QT_TRANSLATE_NOOP("Backup", "文件格式版本 %1 比本程序能读的版本 %2 新")},
        {"BadHeader", QT_TRANSLATE_NOOP("Backup", "文件的 %1 字段无效")},
        {"BadEntry", QT_TRANSLATE_NOOP("Backup", "参数第 %1 项:%2")},
        {"NotAnObject", QT_TRANSLATE_NOOP("Backup", "不是对象")},
        {"UnknownParameter", QT_TRANSLATE_NOOP("Backup", "未知的参数 %1")},
        {"NoSuchSlot", QT_TRANSLATE_NOOP("Backup", "%1 的通道或警报不在 %2 通道的控制器中")},
        {"WrongRegisters", QT_TRANSLATE_NOOP("Backup", "%1 应读 %2、写 %3")},
        {"BadWord", QT_TRANSLATE_NOOP("Backup", "%1 的数值字无效")},
        {"ValueMismatch", QT_TRANSLATE_NOOP("Backup", "%1 的数值与数值字(%2)不符")},
        {"Duplicate", QT_TRANSLATE_NOOP("Backup", "%1 重复")},
        {"BadPatterns", QT_TRANSLATE_NOOP("Backup", "程序样式必须是 152 个 0 至 65535 的字")},
        {"BadCalibration", QT_TRANSLATE_NOOP("Backup", "校正值项无效")},
        {"CannotRead", QT_TRANSLATE_NOOP("Backup", "无法读取 %1:%2")},
        {"CannotSave", QT_TRANSLATE_NOOP("Backup", "无法保存 %1:%2")},
        {"PatternLastStep", QT_TRANSLATE_NOOP("Backup", "样式 %1 最后步骤")},
        {"PatternCount", QT_TRANSLATE_NOOP("Backup", "样式 %1 执行次数")},
        {"PatternLink", QT_TRANSLATE_NOOP("Backup", "样式 %1 连结")},
        {"PatternLastSteps", QT_TRANSLATE_NOOP("Backup", "各样式最后步骤")},
        {"PatternCounts", QT_TRANSLATE_NOOP("Backup", "各样式执行次数")},
        {"PatternLinks", QT_TRANSLATE_NOOP("Backup", "各样式连结")},
        {"PatternSetValues", QT_TRANSLATE_NOOP("Backup", "样式 %1 各步骤设定值")},
        {"PatternTimes", QT_TRANSLATE_NOOP("Backup", "样式 %1 各步骤时间")},
        {"CalibrationValue", QT_TRANSLATE_NOOP("Backup", "校正值")},
        {"PatternSetValue", QT_TRANSLATE_NOOP("Backup", "样式 %1 步骤 %2 设定值")},
        {"PatternTime", QT_TRANSLATE_NOOP("Backup", "样式 %1 步骤 %2 时间")},
        {"BadMap", QT_TRANSLATE_NOOP("Backup", "通道对应 %1 无效:%2")},
        {"MapForm", QT_TRANSLATE_NOOP("Backup", "应为 文件通道=通道,如 1=1-4")},
        {"MapChannel", QT_TRANSLATE_NOOP("Backup", "通道须为 1 至 8")},
        {"MapTwice", QT_TRANSLATE_NOOP("Backup", "通道 %1 对应了两次")},
        {"MapNoFileChannel", QT_TRANSLATE_NOOP("Backup", "文件没有通道 %1(文件有 %2 个通道)")},
        {"MapNoChannel", QT_TRANSLATE_NOOP("Backup", "控制器没有通道 %1(控制器有 %2 个通道)")},
        {"OfChannel", QT_TRANSLATE_NOOP("Backup", ",通道 %1")},
        {"OfAlarm", QT_TRANSLATE_NOOP("Backup", ",警报 %1")},
        {"NotRead", QT_TRANSLATE_NOOP("Backup", "未读到")},
        {"NoSuchPlace", QT_TRANSLATE_NOOP("Backup", "无此项")},
        {"FirmwareDiffers", QT_TRANSLATE_NOOP("Backup", "版本不同:文件 %1,控制器 %2")},
        {"LayoutDiffers", QT_TRANSLATE_NOOP("Backup", "通道数不同:文件 %1 通道,控制器 %2 通道")},
        {"ChannelNotRestored", QT_TRANSLATE_NOOP("Backup", "文件的通道 %1 不会被还原")},
        {"NoSecondAlarm", QT_TRANSLATE_NOOP("Backup", "此控制器没有第二警报,文件的第二警报不会被还原")},
        {"ChannelNotCompared", QT_TRANSLATE_NOOP("Backup", "文件的通道 %1 未比较")},
        {"ChannelsNotCompared", QT_TRANSLATE_NOOP("Backup", "未比较:控制器的通道 %1(没有文件的通道对应)")},
        {"SecondAlarmsNotCompared", QT_TRANSLATE_NOOP("Backup", "未比较:控制器的第二警报(文件没有第二警报)")},
        {"NotInFile", QT_TRANSLATE_NOOP("Backup", "未比较:控制器的 %1(文件中没有)")},
        {"NoUnitInFile",
         QT_TRANSLATE_NOOP(
             "Backup", "文件没有温度单位(存取等级 0 以外的备份不含此项):温度按数值比较和还原,控制器使用%1")},
        {"NoUnitEither",
         QT_TRANSLATE_NOOP("Backup",
                           "文件没有温度单位(存取等级 0 以外的备份不含此项),控制器的温度单位也未读取:"
                           "温度按数值比较和还原")},
        {"Celsius", QT_TRANSLATE_NOOP("Backup", "摄氏")},
        {"Fahrenheit", QT_TRANSLATE_NOOP("Backup", "华氏")},
        {"Window", QT_TRANSLATE_NOOP("Backup", "备份/还原")},
        {"BackupBt", QT_TRANSLATE_NOOP("Backup", "备份")},
        {"RestoreBt", QT_TRANSLATE_NOOP("Backup", "还原")},
        {"CompareBt", QT_TRANSLATE_NOOP("Backup", "比较")},
        {"CancelBt", QT_TRANSLATE_NOOP("Backup", "取消")},
        {"WithCalibration", QT_TRANSLATE_NOOP("Backup", "包含校正值(仅供参考,不会还原)")},
        {"MapLabel", QT_TRANSLATE_NOOP("Backup", "通道对应:")},
        {"MapHint", QT_TRANSLATE_NOOP("Backup", "空白 = 同号通道;如 1=1-4")},
        {"ColumnWhat", QT_TRANSLATE_NOOP("Backup", "项目")},
        {"ColumnRegister", QT_TRANSLATE_NOOP("Backup", "寄存器")},
        {"ColumnFile", QT_TRANSLATE_NOOP("Backup", "文件")},
        {"ColumnController", QT_TRANSLATE_NOOP("Backup", "控制器")},
        {"ColumnNote", QT_TRANSLATE_NOOP("Backup", "说明")},
        {"FileFilter", QT_TRANSLATE_NOOP("Backup", "控制器文件 (*.json)")},
        {"MismatchTitle", QT_TRANSLATE_NOOP("Backup", "文件与控制器不符")},
        {"MismatchQuestion", QT_TRANSLATE_NOOP("Backup", "%1\n\n仍要还原吗?")},
        {"Idle", QT_TRANSLATE_NOOP("Backup", "请先连接控制器")},
        {"Ready", QT_TRANSLATE_NOOP("Backup", "就绪")},
        {"Saved", QT_TRANSLATE_NOOP("Backup", "已保存到 %1")},
        {"StopQuestion",
         QT_TRANSLATE_NOOP("Backup", "工作仍在进行。\n确定:停止工作并关闭窗口;取消:工作继续,窗口保持打开。")},
    };
    // Handing out a reference to the static avoids copying the table, and the const keeps callers
    // from adding to it. The values are pointers to string literals, which live as long as the
    // program, so nobody has to free them.
    return texts;
}

}  // namespace

// The markers in a text are a contract with its callers: "DiffLine" has %1 to %3 and needs three
// arguments, in the order item, file value, controller value. A translation may move the markers
// about but must keep their numbers. With chained arg() calls each call replaces the lowest marker
// left, so an argument that itself contains something like %2 would be changed by the next call;
// passing several strings to one arg() avoids that.
QString Text(const char* key) {
    // The keys are plain ASCII, so fromLatin1 converts them without loss. They are case sensitive:
    // "Reading" is found, "reading" is not. The explicit nullptr default is what tells an unknown
    // key from a known one in the next step.
    const char* text = Texts().value(QString::fromLatin1(key), nullptr);
    // Translation happens on each call, not when the table is built, so a translator installed
    // later applies to the next text asked for; a label already filled keeps its old wording until
    // it is set again. An unknown key gives an empty string with no warning, so a mistyped key
    // shows up only as a blank label or message.
    return text ? QCoreApplication::translate("Backup", text) : QString();
}

}  // namespace krv::backup
