// The main window's single controls (link bar, regions with their sub-panels and row labels, bottom
// row) and the expansion of the control families into rows for the form builder.
#include "ui/screens/main_window_form.h"

#include <QHash>

#include "ui/screens/main_window_texts.h"

namespace krv {

namespace {

using namespace colour;

// Sub-panels of channels 5..8: region, place within it. Shown together for the eight-channel layout.
struct SubPanelPlace {
    // SubPanelTop compares this name without regard to case, and the families give the same name
    // as their second parent. A rename has to reach both places, or the lookup falls through to 0
    // and the rows of channels 5..8 slide down by the panel's top.
    const char* name;
    const char* region;
    // Top edge within the region. It serves twice: Regions places the panel with it, and
    // ExpandFamily takes it off the rows' y values.
    int y;
    // Has to cover the lowest row inside. In CTRLPL2 the StartRampPL row lands at 155 - 12 = 143
    // and is 20 high, so it ends at 163 of 166.
    int h;
    // The state the form starts with only.
    bool visible;
};
// Since position and offset come from the same y, moving a panel leaves its fields where they were
// in the region: with OPBox2 at 10 instead of 14, a row of y 16 would land at 6 instead of 2,
// still 16 in all. A row with its own y2 (HystPL) does not follow and must be changed by hand.
constexpr SubPanelPlace kSubPanels[] = {
    {"StatusPL2", "STATUSBox", 86, 41, false},  // lamps and bars only; shown when the link starts
    {"OPBox2", "OPBox", 14, 88, true},         {"LevelBox2", "LevelBox", 14, 54, true},
    {"InputPL2", "InputBox", 14, 88, true},    {"CTRLPL2", "CtrlBox", 12, 166, true},
    {"ALMPL2", "ALMBox", 14, 44, true},
};

// Gives the distance from the region's top to the top of the named sub-panel, which turns a y
// meant for the region into one within the panel.
int SubPanelTop(const QString& name) {
    for (const SubPanelPlace& p : kSubPanels)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return p.y;
    // ALM1PL2 is nested in ALMPL2 and its row sets no y of its own, so the outer panel's top, 14,
    // is the whole offset. Giving ALM1PL2 a y would require adding it here.
    if (name.compare(QLatin1String("ALM1PL2"), Qt::CaseInsensitive) == 0) return SubPanelTop("ALMPL2");
    // A parent that is no sub-panel leaves the family's y as it is.
    return 0;
}

// The control's name is also the key of its text, so renaming a label means renaming its entry in
// the texts too. The default width ends at x 93; PVLb and SVLb pass 56 to end at 61, short of the
// C and F panels that start at 64.
ControlSpec RowLabel(const char* name, const char* parent, int y, int w = 88) {
    return {.name = name,
            .kind = ControlKind::Label,
            .parent = parent,
            .x = 5,
            .y = y,
            .w = w,
            .h = 15,
            .text = MainText(name),
            .bold = true};
}

// A region: a group box whose caption is bold italic.
ControlSpec Region(const char* name, int x, int y, int w, int h, std::optional<Colour> background = {},
                   bool visible = true) {
    // No parent is set, so a region's place is counted in the window itself, while the controls
    // inside count from the region.
    return {.name = name,
            .kind = ControlKind::GroupBox,
            .x = x,
            .y = y,
            .w = w,
            .h = h,
            .text = MainText(name),
            .background = background,
            .bold = true,
            .italic = true,
            .visible = visible};
}

// A labelled panel of the link bar: olive (or the given colour), white bold caption at its left.
ControlSpec LinkPanel(const char* name, int x, int w, Colour background = kOlive) {
    // The x positions are written out by the caller and leave 6 pixels between neighbours: COMPL
    // ends at 8 + 148 = 156 and BaudPL starts at 162. Widening one panel means moving everything
    // to its right.
    return {.name = name,
            .kind = ControlKind::Panel,
            .x = x,
            .y = 8,
            .w = w,
            .h = 29,
            .text = MainText(name),
            .background = background,
            .textColour = kWhite,
            .bold = true,
            .align = TextAlign::Left};
}

// The list starts at 62, right of the panel's caption, and its width leaves 4 pixels at the right
// edge: in a panel of 148 it is 82 wide and ends at 144. The panel width given here must therefore
// equal the one given to LinkPanel.
ControlSpec LinkList(const char* name, const char* panel, int panelWidth, QStringList items) {
    return {.name = name,
            .kind = ControlKind::DropDown,
            .parent = panel,
            .x = 62,
            .y = 4,
            .w = panelWidth - 66,
            .h = 21,
            .background = kBlue,
            .textColour = kWhite,
            .items = std::move(items),
            .selected = 0,
            .onChange = "LinkBarChange"};
}

// The row's height is fixed here for the buttons. The entry fields beside them are 21 high at y
// 682, which centres them on a button running from 680 to 705.
ControlSpec BottomButton(const char* name, int x, int w, const char* onClick) {
    return {.name = name,
            .kind = ControlKind::Button,
            .x = x,
            .y = 680,
            .w = w,
            .h = 25,
            .text = MainText(name),
            .bold = true,
            .onClick = onClick};
}

// Each panel stands before the control that names it as parent. The lists, the ASCII box and the
// address all report to the one handler LinkBarChange, so that handler has to tell from the
// control or from the whole bar what changed. ConnectStatus is no child of LEDBaseShape, it is
// only laid 4 pixels inside it on every side, so the two must be moved together.
std::vector<ControlSpec> LinkBar() {
    return {
        LinkPanel("COMPL", 8, 148),
        // Its items are the serial ports found at start.
        LinkList("ComPort", "COMPL", 148, {}),
        LinkPanel("BaudPL", 162, 148),
        LinkList("ComBaudrate", "BaudPL", 148,
                 {"2400bps", "4800bps", "9600bps", "19200bps", "38400bps", "57600bps", "115200bps"}),
        LinkPanel("LengthPL", 316, 125),
        LinkList("ComDataLen", "LengthPL", 125, MainList("ComDataLen")),
        LinkPanel("ParityPL", 447, 125),
        LinkList("ComParity", "ParityPL", 125, MainList("ComParity")),
        LinkPanel("StopBitPL", 578, 125),
        LinkList("ComStopBit", "StopBitPL", 125, MainList("ComStopBit")),
        {.name = "ComProtocol",
         .kind = ControlKind::CheckBox,
         .x = 709,
         .y = 8,
         .w = 47,
         .h = 29,
         .text = "ASCII",
         .checked = true,
         .onClick = "LinkBarChange"},
        LinkPanel("ComAddrPL", 762, 112, kPurple),
        {.name = "ComAddr",
         .kind = ControlKind::SpinEdit,
         .parent = "ComAddrPL",
         .x = 62,
         .y = 4,
         .w = 46,
         .h = 21,
         .text = "1",
         .background = kBlue,
         .textColour = kWhite,
         .bold = true,
         .minValue = 1,
         .maxValue = 247,
         .maxDigits = 3,
         .onChange = "LinkBarChange"},
        {.name = "LEDBaseShape",
         .kind = ControlKind::Lamp,
         .x = 880,
         .y = 8,
         .w = 28,
         .h = 28,
         .background = kBlack,
         .shape = LampShape::RoundSquare},
        {.name = "ConnectStatus",
         .kind = ControlKind::Lamp,
         .x = 884,
         .y = 12,
         .w = 20,
         .h = 20,
         .background = kGray,
         .shape = LampShape::Circle},
        {.name = "StartBt",
         .kind = ControlKind::Button,
         .x = 913,
         .y = 8,
         .w = 79,
         .h = 29,
         .text = MainText("StartBt"),
         .textColour = kGreen,
         .onClick = "StartBtClick"},
    };
}

// Regions come first, then the sub-panels, then the labels, so that a parent precedes its
// children. LevelBox covers nearly the same place as OPBox and starts hidden; showing both at once
// would lay one over the other.
std::vector<ControlSpec> Regions() {
    std::vector<ControlSpec> rows = {
        Region("STATUSBox", 7, 42, 985, 128),
        Region("OPBox", 8, 177, 984, 103, kSilver),
        Region("LevelBox", 8, 178, 984, 70, kSilver, false),
        Region("InputBox", 8, 280, 990, 105),
        Region("CtrlBox", 8, 389, 984, 180),
        Region("ALMBox", 8, 570, 984, 104),
    };
    // All sub-panels share the left edge kSubPanelX. ExpandFamily adds the same constant for
    // fields of channels 5..8 that lie directly in a region, which keeps both kinds in one column.
    for (const SubPanelPlace& p : kSubPanels)
        rows.push_back({.name = p.name,
                        .kind = ControlKind::Panel,
                        .parent = p.region,
                        .x = kSubPanelX,
                        .y = p.y,
                        .w = 440,
                        .h = p.h,
                        .bevel = Bevel::None,
                        .visible = p.visible});
    // Lies at the top left of ALMPL2 and fills it, so hiding ALMPL2 hides it as well, while it can
    // also be hidden alone.
    rows.push_back({.name = "ALM1PL2",
                    .kind = ControlKind::Panel,
                    .parent = "ALMPL2",
                    .w = 440,
                    .h = 44,
                    .bevel = Bevel::None});
    // Second-alarm rows of channels 1..4, for the four-channel layout.
    rows.push_back({.name = "ALM2PL",
                    .kind = ControlKind::Panel,
                    .parent = "ALMBox",
                    .x = 3,
                    .y = 56,
                    .w = 542,
                    .h = 45,
                    .background = kWhite,
                    .bevel = Bevel::None});

    // The y values are set by hand to sit beside the family rows, mostly 2 pixels lower:
    // CtrlMethodLb at 39 goes with the mode panels at 37. Moving a family row means moving its
    // label here. DEGC and DEGF share one click handler and differ by their Tags, 1 and 0. The two
    // labels in ALM2PL have x 2 because that panel starts at 3, which puts them at 5 like the
    // other row labels.
    const std::vector<ControlSpec> labels = {
        RowLabel("PVLb", "STATUSBox", 36, 56),
        RowLabel("SVLb", "STATUSBox", 63, 56),
        {.name = "DEGC",
         .kind = ControlKind::ClickPanel,
         .parent = "STATUSBox",
         .x = 64,
         .y = 31,
         .w = 28,
         .h = 26,
         .tag = 1,
         .text = "C",
         .background = kBlue,
         .textColour = kWhite,
         .bold = true,
         .onClick = "DEGCClick"},
        {.name = "DEGF",
         .kind = ControlKind::ClickPanel,
         .parent = "STATUSBox",
         .x = 64,
         .y = 58,
         .w = 28,
         .h = 26,
         .tag = 0,
         .text = "F",
         .background = kGray,
         .textColour = kWhite,
         .bold = true,
         .onClick = "DEGCClick"},
        // Shown when the link starts, together with the lamps and bars.
        {.name = "LEDLb",
         .kind = ControlKind::Label,
         .parent = "STATUSBox",
         .x = 5,
         .y = 86,
         .w = 88,
         .h = 14,
         .text = MainText("LEDLb"),
         .bold = true,
         .visible = false},
        {.name = "Out1Lb",
         .kind = ControlKind::Label,
         .parent = "STATUSBox",
         .x = 5,
         .y = 100,
         .w = 88,
         .h = 13,
         .text = MainText("Out1Lb"),
         .bold = true,
         .visible = false},
        {.name = "Out2Lb",
         .kind = ControlKind::Label,
         .parent = "STATUSBox",
         .x = 5,
         .y = 113,
         .w = 88,
         .h = 13,
         .text = MainText("Out2Lb"),
         .bold = true,
         .visible = false},
        RowLabel("RUNLb", "OPBox", 18),
        RowLabel("CtrlMethodLb", "OPBox", 39),
        RowLabel("OutMode1Lb", "OPBox", 60),
        RowLabel("OutMode2Lb", "OPBox", 81),
        RowLabel("LevelRUNLb", "LevelBox", 18),
        RowLabel("LevelSVLb", "LevelBox", 44),
        RowLabel("InputLb", "InputBox", 19),
        RowLabel("HiLimitLb", "InputBox", 42),
        RowLabel("LoLimitLb", "InputBox", 62),
        RowLabel("EvtLb", "InputBox", 82),
        RowLabel("ATLb", "CtrlBox", 14),
        RowLabel("PIDLb", "CtrlBox", 34),
        RowLabel("PDOfsLb", "CtrlBox", 54),
        RowLabel("CycTimeLb", "CtrlBox", 73),
        RowLabel("OutputQtyLb", "CtrlBox", 92),
        RowLabel("AnalogTuneLb", "CtrlBox", 112),
        RowLabel("HystLb", "CtrlBox", 135),
        RowLabel("StartRampLb", "CtrlBox", 157),
        RowLabel("ALM1ModeLb", "ALMBox", 18),
        RowLabel("ALM1HiLoLb", "ALMBox", 38),
        {.name = "ALM2ModeLb",
         .kind = ControlKind::Label,
         .parent = "ALM2PL",
         .x = 2,
         .y = 4,
         .w = 88,
         .h = 15,
         .text = MainText("ALM2ModeLb"),
         .bold = true},
        {.name = "ALM2HiLoLb",
         .kind = ControlKind::Label,
         .parent = "ALM2PL",
         .x = 2,
         .y = 24,
         .w = 88,
         .h = 15,
         .text = MainText("ALM2HiLoLb"),
         .bold = true},
    };
    // Appended after the panels, since two of the labels name ALM2PL as their parent.
    rows.insert(rows.end(), labels.begin(), labels.end());
    return rows;
}

// Some controls share a place and rely on their starting visibility: PasswordPL has exactly the
// rectangle of VersionPL and starts hidden, and ErrMessage, from 421 to 710, runs under the
// monitor, trend and backup buttons. Showing one of these means hiding what it covers.
std::vector<ControlSpec> BottomRow() {
    return {
        BottomButton("CommSetupBt", 8, 86, "CommSetupBtClick"),
        // The unlock entry lies beneath its button and takes the button's place while it is used.
        {.name = "LockPassword",
         .kind = ControlKind::Edit,
         .x = 125,
         .y = 682,
         .w = 86,
         .h = 21,
         .masked = true,
         .visible = false,
         .onKeyPress = "LockPasswordKeyPress"},
        BottomButton("SecretSetupBt", 124, 86, "SecretSetupBtClick"),
        BottomButton("ProgramBt", 249, 94, "ProgramBtClick"),
        // The traffic monitor's window (also Ctrl+M), where the hidden diagnostic line leaves room.
        BottomButton("MonitorBt", 358, 86, "MonitorBtClick"),
        BottomButton("TrendBt", 460, 86, "TrendBtClick"),
        // Back up, restore and compare the whole controller (its own window).
        BottomButton("BackupBt", 562, 86, "BackupBtClick"),
        // The diagnostic line: written by the link and the decoders, never shown.
        {.name = "ErrMessage",
         .kind = ControlKind::Edit,
         .x = 421,
         .y = 682,
         .w = 289,
         .h = 21,
         .readOnly = true,
         .border = false,
         .visible = false},
        BottomButton("LevelBt", 765, 100, ""),
        {.name = "VersionPL",
         .kind = ControlKind::Panel,
         .x = 888,
         .y = 680,
         .w = 100,
         .h = 25,
         .onDblClick = "VersionPLDblClick"},
        {.name = "VersionLB",
         .kind = ControlKind::Label,
         .parent = "VersionPL",
         .x = 4,
         .y = 5,
         .w = 50,
         .h = 15,
         .text = MainText("VersionLB"),
         .onDblClick = "VersionPLDblClick"},
        {.name = "Version",
         .kind = ControlKind::Edit,
         .parent = "VersionPL",
         .x = 56,
         .y = 3,
         .w = 40,
         .h = 19,
         .text = "0.40",
         .background = kMenu,
         .bold = true,
         .readOnly = true,
         .border = false,
         .onDblClick = "VersionPLDblClick"},
        {.name = "PasswordPL",
         .kind = ControlKind::Panel,
         .x = 888,
         .y = 680,
         .w = 100,
         .h = 25,
         .visible = false},
        {.name = "PasswordLb",
         .kind = ControlKind::Label,
         .parent = "PasswordPL",
         .x = 4,
         .y = 5,
         .w = 50,
         .h = 15,
         .text = MainText("PasswordLb")},
        {.name = "Password",
         .kind = ControlKind::Edit,
         .parent = "PasswordPL",
         .x = 56,
         .y = 3,
         .w = 40,
         .h = 19,
         .masked = true,
         .onChange = "PasswordChange"},
    };
}

}  // namespace

// Makes one row per channel from first to last: the family's look is copied, then name, Tag, texts
// and place are filled in. The place depends on where the channel's column lives, and the order of
// the tests below matters. A family whose first exceeds its last yields no rows.
std::vector<ControlSpec> ExpandFamily(const ControlFamily& family) {
    std::vector<ControlSpec> rows;
    for (int c = family.first; c <= family.last; ++c) {
        ControlSpec row = family.look;
        // The name list counts from 0, so channel 1 takes entry 0. It has to reach as far as the
        // family's last channel, because value() returns an empty name beyond its end.
        row.name = family.names.isEmpty() ? family.pattern.arg(c) : family.names.value(c - 1);
        // For example RUN3 gets 102 + 10 * 3 = 132. With a step of 0 all channels share the base.
        row.tag = family.tagBase + family.tagStep * c;
        // Without a key the text already in the look stays, such as the "PID" caption or a field's
        // starting number. A key without %1 is shared by all channels and must not go through
        // arg(), which warns when there is no marker to replace.
        if (!family.textKey.isEmpty())
            row.text = MainText(family.textKey.contains(QLatin1String("%1")) ? family.textKey.arg(c)
                                                                             : family.textKey);
        if (!family.itemsKey.isEmpty()) row.items = MainList(family.itemsKey);

        // Tested first because such a container exists for each channel on either half of the
        // form: PV6 lies in PSVPL6 at 3, 3 just as PV1 does in PSVPL1. No column is added, since
        // the container already stands in its column.
        if (family.parent.contains(QLatin1String("%1"))) {
            row.parent = family.parent.arg(c);  // the channel's own container
            row.x = family.x;
            row.y = family.y;
        } else if (c <= 4) {
            // Channels 1..4 lie directly in the region, or in the panel named as parent, as the
            // second-alarm rows do in ALM2PL.
            row.parent = family.parent;
            row.x = kChannelColumnX[c] + family.x;
            row.y = family.y;
        } else if (!family.parent2.isEmpty()) {
            // For channels 5..8 the column positions count from the sub-panel's left edge, so
            // kSubPanelX is not added here.
            row.parent = family.parent2;
            row.x = kChannelColumnX[c] + family.x;
            // The y of the family is meant for the region: ProgPL at 16 becomes 16 - 14 = 2 in
            // OPBox2, level with channels 1..4. A y2 of 0 or more is used unchanged as the place
            // within the panel; HystPL has 120 where the subtraction would give 133 - 12 = 121.
            row.y = family.y2 >= 0 ? family.y2 : family.y - SubPanelTop(family.parent2);
        } else {
            // With no second parent the field stays in the region, so the sub-panel's left edge is
            // added by hand. PSVPL6 lands where it would in a sub-panel, yet it stays visible when
            // StatusPL2 is hidden.
            row.parent = family.parent;
            row.x = kSubPanelX + kChannelColumnX[c] + family.x;
            row.y = family.y;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Joins the parts in an order that puts every parent before its children, so one pass over the
// table can build the form. All sizes are design pixels; the window's constructor scales the form
// after building it.
std::vector<ControlSpec> MainFormTable() {
    std::vector<ControlSpec> table = LinkBar();
    const std::vector<ControlSpec> regions = Regions();
    table.insert(table.end(), regions.begin(), regions.end());
    // The families are kept for the life of the program and hold only text keys; the texts
    // themselves are looked up in ExpandFamily each time the table is made.
    for (const ControlFamily& family : MainFamilies()) {
        const std::vector<ControlSpec> members = ExpandFamily(family);
        table.insert(table.end(), members.begin(), members.end());
    }
    const std::vector<ControlSpec> bottom = BottomRow();
    table.insert(table.end(), bottom.begin(), bottom.end());
    return table;
}

}  // namespace krv
