/*
 * Turns what is selected in the link bar into one LinkConfig; a parity, data length or stop bit
 * index without a setting of its own falls back to none, 7 and 1.
 */
#include "link/link_config.h"

#include "link/serial_link.h"

namespace krv {

LinkConfig ReadLinkBar(const WindowFields& main, const std::vector<int>& portNumbers) {
    LinkConfig c;
    const int item = main.SelectedIndex(QStringLiteral("ComPort"));
    // No selection, or an item beyond portNumbers, leaves port number 0, so test havePort first.
    c.havePort = item >= 0 && item < static_cast<int>(portNumbers.size());
    c.line.portNumber = c.havePort ? portNumbers[static_cast<std::size_t>(item)] : 0;
    c.baudIndex = main.SelectedIndex(QStringLiteral("ComBaudrate"));
    c.line.baud = BaudOfIndex(c.baudIndex);
    const int parity = main.SelectedIndex(QStringLiteral("ComParity"));
    c.line.parity = parity == 1 ? Parity::Even : parity == 2 ? Parity::Odd : Parity::None;
    c.line.dataBits = main.SelectedIndex(QStringLiteral("ComDataLen")) == 1 ? 8 : 7;
    c.line.stopBits = main.SelectedIndex(QStringLiteral("ComStopBit")) == 1 ? 2 : 1;
    c.ascii = main.IsChecked(QStringLiteral("ComProtocol"));
    c.address = main.SpinValue(QStringLiteral("ComAddr"));
    return c;
}

}  // namespace krv
