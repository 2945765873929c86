#include "patterns/pattern_editor_form.h"

#include <QCoreApplication>

#include "patterns/pattern_editor.h"
#include "patterns/pattern_grid.h"
#include "patterns/pattern_texts.h"
#include "ui/forms/image_box.h"

namespace krv {

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kEditorWidth = 73;  // the editor controls fill the editor group's width
constexpr int kListHeight = 21;
constexpr int kCaptionHeight = 17;

ControlSpec Control(const char* name, ControlKind kind, int x, int y, int w, int h) {
    ControlSpec c;
    c.name = QString::fromLatin1(name);
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    return c;
}

ControlSpec Button(const char* name, int y, const char* text, const char* onClick, bool enabled = true) {
    ControlSpec c = Control(name, ControlKind::Button, 8, y, kButtonWidth, kButtonHeight);
    c.text = QCoreApplication::translate("Patterns", text);
    c.onClick = QString::fromLatin1(onClick);
    c.enabled = enabled;
    return c;
}

// Captions above the editor controls: flat panels.
ControlSpec Caption(const char* name, int x, int y, const char* text, int w = kEditorWidth) {
    ControlSpec c = Control(name, ControlKind::Panel, x, y, w, kCaptionHeight);
    c.parent = QStringLiteral("EditBox");
    c.text = QCoreApplication::translate("Patterns", text);
    c.bevel = Bevel::None;
    return c;
}

ControlSpec List(const char* name, int x, int y, const QStringList& items, int w = kEditorWidth) {
    ControlSpec c = Control(name, ControlKind::DropDown, x, y, w, kListHeight);
    c.parent = QStringLiteral("EditBox");
    c.items = items;
    return c;
}

ControlSpec StartList(const char* name, int x, int y, int tag) {
    ControlSpec c = List(name, x, y, {}, 81);
    c.tag = tag;
    c.onChange = QStringLiteral("ProgStartChange");
    return c;
}

}  // namespace

FormSpec ProgFormSpec() {
    FormSpec design;
    design.name = QString::fromLatin1(TProg::kFormName);
    design.kind = FormKind::Dialog;
    design.clientWidth = 692;
    design.clientHeight = 561;
    design.caption = QCoreApplication::translate("Patterns", "程序规划设定)");
    design.onShow = QStringLiteral("FormShow");
    return design;
}

std::vector<ControlSpec> ProgControls() {
    std::vector<ControlSpec> controls;

    ControlSpec grid = Control("ProgTable", ControlKind::StringGrid, 96, 8, 600, 422);
    grid.cols = prog::kGridColumns;
    grid.rows = prog::kGridRows;
    grid.fixedCols = 1;
    grid.fixedRows = 1;
    grid.colWidth = 65;
    grid.rowHeight = 20;
    grid.onClick = QStringLiteral("ProgTableClick");
    controls.push_back(grid);

    controls.push_back(Button("ReadSBt", 24, QT_TRANSLATE_NOOP("Patterns", "读取设定"), "ReadSBtClick"));
    controls.push_back(Button("ReadFBt", 55, QT_TRANSLATE_NOOP("Patterns", "读取档案"), "ReadFBtClick"));
    // Saving, uploading and editing open once the grid holds a whole pattern set.
    controls.push_back(
        Button("SaveFBt", 86, QT_TRANSLATE_NOOP("Patterns", "储存档案"), "SaveFBtClick", false));
    controls.push_back(Button("WrBt", 117, QT_TRANSLATE_NOOP("Patterns", "写入设定"), "WrBtClick", false));
    controls.push_back(
        Button("EditPBt", 148, QT_TRANSLATE_NOOP("Patterns", "编辑设定"), "EditPBtClick", false));
    controls.push_back(Button("RetBt", 179, QT_TRANSLATE_NOOP("Patterns", "退出"), "RetBtClick"));

    ControlSpec box = Control("EditBox", ControlKind::GroupBox, 4, 224, 89, 307);
    box.text = QCoreApplication::translate("Patterns", "编辑内容");
    box.visible = false;
    controls.push_back(box);

    // The editors of the different rows share one place; SelectCell shows those of the chosen row.
    controls.push_back(Caption("StepLinkLb", 8, 20, QT_TRANSLATE_NOOP("Patterns", "程序")));
    ControlSpec maxStep = List("MaxStep", 8, 38, prog::MaxStepItems());
    controls.push_back(maxStep);
    ControlSpec sp = Control("SPEdit", ControlKind::Edit, 8, 37, kEditorWidth, kListHeight);
    sp.parent = QStringLiteral("EditBox");
    sp.text = QStringLiteral("0");
    sp.onKeyPress = QStringLiteral("SPEditKeyPress");  // Enter does what 确认 does
    controls.push_back(sp);
    controls.push_back(List("StepLink", 8, 38, prog::StepLinkItems()));
    controls.push_back(Caption("TimeHourLB", 8, 20, QT_TRANSLATE_NOOP("Patterns", "时")));
    ControlSpec hour = List("TimeHour", 8, 36, prog::HourItems());
    hour.onKeyPress = QStringLiteral("TimeHourKeyPress");
    controls.push_back(hour);
    controls.push_back(Caption("TimeMinLb", 8, 64, QT_TRANSLATE_NOOP("Patterns", "分钟")));
    ControlSpec minutes = Control("TimeMin", ControlKind::SpinEdit, 8, 81, kEditorWidth, kListHeight);
    minutes.parent = QStringLiteral("EditBox");
    minutes.minValue = 0;
    minutes.maxValue = 59;
    minutes.maxDigits = 2;
    minutes.onChange = QStringLiteral("TimeMinChange");
    controls.push_back(minutes);
    ControlSpec ok = Control("POKBt", ControlKind::Button, 3, 109, kButtonWidth, kButtonHeight);
    ok.parent = QStringLiteral("EditBox");
    ok.text = QCoreApplication::translate("Patterns", "确认");
    ok.onClick = QStringLiteral("POKBtClick");
    controls.push_back(ok);

    controls.push_back(Caption("ChooseChannelLB", 3, 173, QT_TRANSLATE_NOOP("Patterns", "选择通道"), 81));
    controls.push_back(StartList("ChooseChannel", 3, 194, 0));
    controls.push_back(Caption("StartPLB", 4, 220, QT_TRANSLATE_NOOP("Patterns", "开始程序"), 81));
    controls.push_back(StartList("ProgStart", 4, 238, 1));
    controls.push_back(Caption("StartStepLb", 3, 264, QT_TRANSLATE_NOOP("Patterns", "开始步骤"), 81));
    controls.push_back(StartList("ProgStartStep", 8, 287, 2));

    ControlSpec curve = Control("ProgCurve", ControlKind::Image, 94, 436, 593, 95);
    curve.visible = false;
    controls.push_back(curve);

    ControlSpec label = Control("UpLoadLabelP", ControlKind::Label, 104, 436, 105, 17);
    label.text = QCoreApplication::translate("Patterns", "读取");
    label.background = colour::kGreen;
    label.textColour = colour::kWhite;
    label.bold = true;
    label.align = TextAlign::Center;
    label.visible = false;
    controls.push_back(label);

    ControlSpec bar = Control("UpLoadBarP", ControlKind::BarGauge, 207, 436, 477, 17);
    bar.barColour = colour::kBlue;
    bar.border = false;
    bar.minValue = 0;
    bar.maxValue = 100;
    bar.visible = false;
    controls.push_back(bar);

    return controls;
}

std::function<void(const QImage&)> CurveShower(FormHost& host) {
    return [&host](const QImage& image) {
        if (auto* box = qobject_cast<ImageBox*>(host.Find(QStringLiteral("ProgCurve")))) box->SetImage(image);
    };
}

}  // namespace krv
