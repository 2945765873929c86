#include "record/record_texts.h"

#include <QHash>

namespace krv {

namespace {

const QHash<QString, QString>& Texts() {
    static const QHash<QString, QString> texts = {
        {"TrendWindow", "趋势图"},
        {"TrendBt", "趋势图"},
        {"Channel", "通道%1"},
        {"PV", "量测值"},
        {"SV", "设定值"},
        {"OUT1", "输出一"},
        {"OUT2", "输出二"},
        {"Planned", "计划曲线"},
        {"TempAxis", "温度"},
        {"OutAxis", "输出(%)"},
        {"TimeAxis", "时间"},
        {"FollowLive", "跟随即时"},
        {"Span", "显示范围"},
        {"Span10m", "10 分钟"},
        {"Span1h", "1 小时"},
        {"Span8h", "8 小时"},
        {"Span24h", "24 小时"},
        {"Span7d", "7 天"},
        {"SpanAll", "全部记录"},
        {"ExportCsv", "导出 CSV"},
        {"ExportPng", "导出图片"},
        {"CsvFilter", "CSV 文件 (*.csv)"},
        {"PngFilter", "PNG 图片 (*.png)"},
        {"Exported", "已导出 %1 笔记录到 %2"},
        {"ExportedPng", "图片已保存到 %1"},
        {"ExportFailed", "无法写入 %1：%2"},
        {"ExportEmpty", "显示范围内没有记录"},
        {"Exporting", "正在导出…"},
        {"Cancel", "取消"},
        {"NoLog", "无法打开记录：%1"},
        {"NoData", "尚无记录"},
        {"CursorTime", "时间 %1"},
        {"NoReading", "无读数"},
        {"Status", "状态码 %1"},
        {"PlanNeedsPatterns", "计划曲线：请先在程序规划设定中读取程序"},
        {"PlanShown", "计划曲线：通道%1 程序 %2 步骤 %3"},
        {"Hint", "滚轮缩放，拖曳框选放大，右键拖曳平移，双击恢复"},
        {"StoppedFull", "记录已停止：磁盘已满（%1）"},
        {"StoppedUnwritable", "记录已停止：无法写入 %1"},
        {"StoppedOther", "记录已停止：%1"},
    };
    return texts;
}

}  // namespace

QString RecordText(const char* key) {
    return Texts().value(QLatin1String(key));
}

}  // namespace krv
