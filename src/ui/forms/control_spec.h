// One row of a form's table: what a control is, where it sits at the designed 96 dpi, how it looks at
// start and which handler names its events raise. Forms are lists of these rows (see FormBuilder.h).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "model/colours.h"
#include "model/window_fields.h"

namespace krv {

enum class ControlKind {
    Form,        // the form itself (registered under its own name)
    Label,       // static text, optionally on a background
    ClickPanel,  // caption on a coloured, bevelled panel that reacts to clicks
    Panel,       // container panel, borderless or bevelled, optionally with a caption
    GroupBox,    // container with a caption in its frame
    Edit,        // one-line text field
    DropDown,    // fixed list, or a list whose text may be typed
    SpinEdit,    // whole number between bounds
    CheckBox,
    RadioGroup,  // captioned group of mutually exclusive items in columns
    Button,      // push button
    StringGrid,  // table of cell texts with fixed heading rows and columns
    Image,       // shows a picture another module paints
    BarGauge,    // 0..max drawn as a filled bar with its percentage
    Lamp,        // filled circle or rounded square
};

enum class LampShape { Circle, RoundSquare };
enum class TextAlign { Left, Center, Right };

struct ControlSpec {
    QString name{};
    ControlKind kind = ControlKind::Label;
    QString parent{};  // name of the container; empty: the form itself
    // Designed place within the parent, pixels at 96 dpi. A width or height of 0 takes the control's
    // natural size.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int tag = 0;
    QString text{};                      // caption, field text or group title
    std::optional<Colour> background{};  // none: the control's usual colour (labels: see-through)
    std::optional<Colour> textColour{};  // none: black
    bool bold = false;
    bool italic = false;
    double fontSize = 0;               // points; 0: the design font's 8 pt
    std::optional<TextAlign> align{};  // none: left for labels, centred for panels
    // Edits.
    int maxLength = 0;    // characters the operator may type; 0: no limit. The program may set longer texts.
    bool masked = false;  // every character shown as "#"
    bool readOnly = false;
    bool border = true;  // edits and gauges: drawn with a frame
    // Panels and click panels.
    Bevel bevel = Bevel::Raised;
    // Drop-downs and radio groups.
    QStringList items{};
    int selected = -1;      // initial entry; -1: none
    bool editable = false;  // drop-downs: the operator may type the text
    int dropDownCount = 8;  // entries shown when the list is open
    int columns = 1;        // radio groups
    // Spin edits (bounds, digits) and gauges (maxValue).
    int minValue = 0;
    int maxValue = 100;
    int maxDigits = 0;
    bool checked = false;  // check boxes
    // String grids.
    int cols = 5;
    int rows = 5;
    int fixedCols = 1;
    int fixedRows = 1;
    int colWidth = 64;
    int rowHeight = 24;
    std::optional<Colour> barColour{};  // gauges; none: navy
    LampShape shape = LampShape::Circle;
    bool visible = true;
    bool enabled = true;
    // Handler names raised through the form's FormEvents; empty: the event does nothing.
    QString onClick{};     // panels, buttons, check boxes (every change of state), radio groups, grid cells
    QString onDblClick{};  // any control
    QString onKeyPress{};  // edits, drop-downs, spin edits: each typed character before it is inserted
    QString onChange{};    // edits (every text change), drop-downs (operator only), spin edits (every value)
};

}  // namespace krv
