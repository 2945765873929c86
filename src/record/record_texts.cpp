/*
 * Looks up the recorder's user-facing texts by short ASCII keys and returns them in the language
 * currently installed. A fixed table maps each key to its Chinese source text, and the lookup
 * passes that text through Qt's translator at the moment of the call. Placeholders such as %1 come
 * back unfilled, so the caller has to supply the values.
 */
#include "record/record_texts.h"

#include <QCoreApplication>

#include <QHash>

namespace krv {

namespace {

// The hash holds pointers to string literals, which live as long as the program, so nothing here
// is copied or freed. Two keys with the same source text, such as TrendWindow and TrendBt, also
// share one translation, because Qt looks it up by context and source text.
const QHash<QString, const char*>& Texts() {
    // Built once, on the first call. QT_TRANSLATE_NOOP only marks a literal for lupdate and yields
    // it unchanged, so the table stays valid when the language changes later.
    static const QHash<QString, const char*> texts = {
        {"TrendWindow", QT_TRANSLATE_NOOP("Record", "趋势图")},
        {"TrendBt", QT_TRANSLATE_NOOP("Record", "趋势图")},
        {"Channel", QT_TRANSLATE_NOOP("Record", "通道%1")},
        {"PV", QT_TRANSLATE_NOOP("Record", "量测值")},
        {"SV", QT_TRANSLATE_NOOP("Record", "设定值")},
        {"OUT1", QT_TRANSLATE_NOOP("Record", "输出一")},
        {"OUT2", QT_TRANSLATE_NOOP("Record", "输出二")},
        {"Planned", QT_TRANSLATE_NOOP("Record", "计划曲线")},
        {"TempAxis", QT_TRANSLATE_NOOP("Record", "温度")},
        {"TempAxisUnit", QT_TRANSLATE_NOOP("Record", "温度(%1)")},
        {"UnitChanged", QT_TRANSLATE_NOOP("Record", "温度单位于 %1 由 %2 改为 %3，前后读数不可直接比较")},
        {"UnitChanges", QT_TRANSLATE_NOOP("Record", "温度单位在显示范围内改变了 %1 次，以下为最近三次")},
        {"UnitChangedIn", QT_TRANSLATE_NOOP("Record", "温度单位在 %1 起的一段内改变，前后读数不可直接比较")},
        {"OutAxis", QT_TRANSLATE_NOOP("Record", "输出(%)")},
        {"TimeAxis", QT_TRANSLATE_NOOP("Record", "时间")},
        {"FollowLive", QT_TRANSLATE_NOOP("Record", "跟随即时")},
        {"Span", QT_TRANSLATE_NOOP("Record", "显示范围")},
        {"Span10m", QT_TRANSLATE_NOOP("Record", "10 分钟")},
        {"Span1h", QT_TRANSLATE_NOOP("Record", "1 小时")},
        {"Span8h", QT_TRANSLATE_NOOP("Record", "8 小时")},
        {"Span24h", QT_TRANSLATE_NOOP("Record", "24 小时")},
        {"Span7d", QT_TRANSLATE_NOOP("Record", "7 天")},
        {"SpanAll", QT_TRANSLATE_NOOP("Record", "全部记录")},
        {"ExportCsv", QT_TRANSLATE_NOOP("Record", "导出 CSV")},
        {"ExportPng", QT_TRANSLATE_NOOP("Record", "导出图片")},
        {"CsvFilter", QT_TRANSLATE_NOOP("Record", "CSV 文件 (*.csv)")},
        {"PngFilter", QT_TRANSLATE_NOOP("Record", "PNG 图片 (*.png)")},
        {"Exported", QT_TRANSLATE_NOOP("Record", "已导出 %1 笔记录到 %2")},
        {"ExportedPng", QT_TRANSLATE_NOOP("Record", "图片已保存到 %1")},
        {"ExportFailed", QT_TRANSLATE_NOOP("Record", "无法写入 %1：%2")},
        {"ExportEmpty", QT_TRANSLATE_NOOP("Record", "显示范围内没有记录")},
        {"Exporting", QT_TRANSLATE_NOOP("Record", "正在导出…")},
        {"Cancel", QT_TRANSLATE_NOOP("Record", "取消")},
        {"NoLog", QT_TRANSLATE_NOOP("Record", "无法打开记录：%1")},
        {"NoData", QT_TRANSLATE_NOOP("Record", "尚无记录")},
        {"CursorTime", QT_TRANSLATE_NOOP("Record", "时间 %1")},
        {"NoReading", QT_TRANSLATE_NOOP("Record", "无读数")},
        {"Status", QT_TRANSLATE_NOOP("Record", "状态码 %1")},
        {"PlanNeedsPatterns", QT_TRANSLATE_NOOP("Record", "计划曲线：请先在程序规划设定中读取程序")},
        {"PlanShown", QT_TRANSLATE_NOOP("Record", "计划曲线：通道%1 程序 %2 步骤 %3")},
        {"Hint", QT_TRANSLATE_NOOP("Record", "滚轮缩放，拖曳框选放大，右键拖曳平移，双击恢复")},
        {"StoppedFull", QT_TRANSLATE_NOOP("Record", "记录已停止：磁盘已满（%1）")},
        {"StoppedUnwritable", QT_TRANSLATE_NOOP("Record", "记录已停止：无法写入 %1")},
        {"StoppedOther", QT_TRANSLATE_NOOP("Record", "记录已停止：%1：%2")},
        {"StoppedInUse", QT_TRANSLATE_NOOP("Record", "记录已停止：另一个 krvset（进程 %1）正在写这个记录")},
        {"Restarted", QT_TRANSLATE_NOOP("Record", "记录已重新开始：原记录已被删除或移走（%1）")},
    };
    return texts;
}

}  // namespace

// With no translation installed, "Span1h" gives its source text "1 小时".
QString RecordText(const char* key) {
    // A key that is not in the table yields a null pointer, the default value of the hash's value
    // type.
    const char* text = Texts().value(QLatin1String(key));
    // The context "Record" must match the one in the table's marks, or the translation is not
    // found and the Chinese source text is returned. An unknown key gives a null QString.
    return text ? QCoreApplication::translate("Record", text) : QString();
}

}  // namespace krv
