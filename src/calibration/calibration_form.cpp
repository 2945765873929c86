/*
 * Builds the calibration window as plain data: one spec for the form and a flat list of specs for
 * the controls on it. Positions come from two local tables, while names, texts and value kinds
 * come from the calibration tables; the Tag joins the two. Events are carried as handler names,
 * which must be spelled as TTUNE::Bind registers them.
 */
#include "calibration/calibration_form.h"

#include <QCoreApplication>

#include <array>

#include "calibration/calibration_dialog.h"
#include "calibration/calibration_tables.h"

namespace krv {

namespace {

constexpr int kEditWidth = 65;
constexpr int kEditHeight = 21;
constexpr int kLabelDrop = 3;  // labels sit a little lower than their edits so the texts line up

// Where each value edit and its label sit, by Tag: offsets and compensations on the left, gains and
// the TC_B cold junction on the right.
struct Place {
    int tag;
    int labelX;
    int editX;
    int y;
};
// The size is written out: a row removed without lowering it leaves a zeroed row with tag 0, for
// which EditByTag returns null.
constexpr std::array<Place, 11> kPlaces = {{
    {1, 16, 88, 24},
    {2, 176, 256, 24},
    {3, 16, 88, 51},
    {4, 176, 256, 51},
    {5, 0, 88, 78},
    {6, 160, 256, 78},
    {7, 8, 88, 112},
    {8, 168, 256, 112},
    {9, 8, 88, 139},
    {10, 168, 256, 139},
    {11, 19, 88, 179},
}};

struct ButtonPlace {
    int tag;
    int x;
    int y;
    int w;
};
constexpr int kButtonHeight = 25;
// Tags go on from 12, so edits and buttons share one number range without overlap.
constexpr std::array<ButtonPlace, 8> kButtonPlaces = {{
    {12, 8, 219, 97},
    {13, 126, 219, 97},
    {14, 8, 250, 97},
    {15, 126, 250, 97},
    {16, 8, 289, 153},
    {17, 8, 320, 153},
    {18, 242, 336, 96},
    {19, 190, 288, 96},
}};

}  // namespace

FormSpec TuneFormSpec() {
    FormSpec design;
    design.name = QString::fromLatin1(TTUNE::kFormName);
    design.kind = FormKind::Dialog;
    design.clientWidth = 346;
    design.clientHeight = 450;
    design.caption = QCoreApplication::translate("Calibration", tune::kDialogCaption);
    // Both hooks carry state: FormShow turns on the calibration write path, and FormClose drops a
    // command still marked pending.
    design.onShow = QStringLiteral("FormShow");
    design.onClose = QStringLiteral("FormClose");
    return design;
}

// Gives 35 specs: 11 pairs of label and edit, 8 buttons, the group box and its 4 check boxes.
std::vector<ControlSpec> TuneControls() {
    std::vector<ControlSpec> controls;
    for (const auto& place : kPlaces) {
        // Used unchecked, so every tag in kPlaces needs a row among the value edits; ButtonByTag
        // below has the same condition.
        const tune::ValueEdit* edit = tune::EditByTag(place.tag);
        ControlSpec label;
        label.name = QString::fromLatin1(edit->label);
        label.kind = ControlKind::Label;
        label.x = place.labelX;
        label.y = place.y + kLabelDrop;
        label.text = QCoreApplication::translate("Calibration", edit->labelText);
        label.bold = true;
        controls.push_back(label);

        ControlSpec field;
        field.name = QString::fromLatin1(edit->edit);
        field.kind = ControlKind::Edit;
        field.x = place.editX;
        field.y = place.y;
        field.w = kEditWidth;
        field.h = kEditHeight;
        // All eleven edits raise the same handler, which finds the register and the number format
        // by this tag.
        field.tag = edit->tag;
        // Shown until the controller's first values arrive.
        field.text = edit->kind == tune::ValueKind::Hex4 ? QStringLiteral("0") : QStringLiteral("0.0");
        field.onKeyPress = QStringLiteral("ValueTuneKeyPress");
        controls.push_back(field);
    }
    for (const auto& place : kButtonPlaces) {
        const tune::CommandButton* button = tune::ButtonByTag(place.tag);
        ControlSpec b;
        b.name = QString::fromLatin1(button->button);
        b.kind = ControlKind::Button;
        b.x = place.x;
        b.y = place.y;
        b.w = place.w;
        b.h = kButtonHeight;
        b.tag = button->tag;
        b.text = QCoreApplication::translate("Calibration", button->text);
        b.onClick = QStringLiteral("PowerRstBtClick");
        controls.push_back(b);
    }

    ControlSpec group;
    group.name = QString::fromLatin1(tune::kOptionsGroup);
    group.kind = ControlKind::GroupBox;
    group.x = 8;
    group.y = 367;
    group.w = 330;
    group.h = 41;
    group.text = QCoreApplication::translate("Calibration", tune::kOptionsTitle);
    controls.push_back(group);
    // Box positions count from the group's corner. The four boxes start at 16, 96, 176 and 256;
    // the last ends at 329, just inside the width of 330, so a fifth needs a wider group or closer
    // steps.
    int x = 16;
    for (const auto& option : tune::OptionBoxes()) {
        ControlSpec box;
        box.name = QString::fromLatin1(option.box);
        box.kind = ControlKind::CheckBox;
        box.parent = group.name;
        box.x = x;
        box.y = 16;
        box.w = 73;
        box.h = 17;
        // This tag is a bit weight (1, 2, 4, 8), not a running number: FuncCb1Click uses it
        // directly as the mask.
        box.tag = option.tag;
        box.text = QString::fromLatin1(option.text);
        // Raised by every change of the box, the refresh's own changes included.
        box.onClick = QStringLiteral("FuncCb1Click");
        controls.push_back(box);
        x += 80;
    }
    return controls;
}

}  // namespace krv
