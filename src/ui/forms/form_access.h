// Keyboard and screen-reader access to a form built from its table: Tab follows the designed rows
// (top to bottom, and left to right along a row, across the containers), and a control that has no
// caption of its own is named after the row label beside it, and its channel where it has one.
#pragma once

#include <QString>
#include <functional>

namespace krv {

class FormHost;

void OrderTabsByRows(FormHost& host);

// channelName(n): the heading of channel n (1..8) for controls whose name ends in their channel;
// none: names without a channel.
void NameControls(FormHost& host, const std::function<QString(int channel)>& channelName = {});

}  // namespace krv
