// The main window as data. Per-channel controls come in families: one row names the family's prefix,
// its channels, its container, its place within a channel's column, its Tag rule, its text key and its
// look; the rows of the link bar, the regions and the bottom row are single controls. MainFormTable()
// expands it all into the rows the form builder takes.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ui/forms/control_spec.h"

namespace krv {

struct ControlFamily {
    QString pattern{};    // name with %1 for the channel: "RUN%1", "Ch%1EnPL", "ALM%1CTHi"
    QStringList names{};  // the members' names when they do not follow the pattern (mixed letter case)
    int first = 1;        // channels of the family
    int last = 8;
    // Container of channels 1..4. With %1 it is a per-channel container ("ProgPL%1") and the place is
    // within it; otherwise the place is within the channel's column of the region.
    QString parent{};
    // Container of channels 5..8: a sub-panel of the region holding their columns; empty: the region
    // itself, where those columns lie at the sub-panel's place.
    QString parent2{};
    int x = 0;  // within the column or the per-channel container
    int y = 0;
    int y2 = -1;      // y of channels 5..8 within their sub-panel; -1: y less the sub-panel's top
    int tagBase = 0;  // Tag = tagBase + tagStep * channel
    int tagStep = 0;
    QString textKey{};   // key of MainTexts, %1 for the channel; empty: look.text as designed
    QString itemsKey{};  // key of MainList; empty: look.items as designed
    ControlSpec look{};  // kind, size, looks, handlers
};

// Left edges of the channel columns: channels 1..4 within a region, 5..8 within its sub-panel.
constexpr int kChannelColumnX[9] = {0, 96, 207, 319, 430, 0, 111, 222, 333};
constexpr int kSubPanelX = 540;  // the sub-panel of channels 5..8 within its region

const std::vector<ControlFamily>& MainFamilies();
std::vector<ControlSpec> ExpandFamily(const ControlFamily& family);
std::vector<ControlSpec> MainFormTable();

}  // namespace krv
