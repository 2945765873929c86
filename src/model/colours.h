// Named colours of the controller's window, as 0xRRGGBB, plus the desktop's system colours.
// Plain values so that decoders (no widget code) can name them.
#pragma once

#include <cstdint>

namespace krv {

using Colour = uint32_t;

namespace colour {
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;
constexpr Colour kRed = 0xFF0000;
constexpr Colour kLime = 0x00FF00;
constexpr Colour kBlue = 0x0000FF;
constexpr Colour kNavy = 0x000080;
constexpr Colour kMaroon = 0x800000;
constexpr Colour kGreen = 0x008000;
constexpr Colour kOlive = 0x808000;
constexpr Colour kPurple = 0x800080;
constexpr Colour kTeal = 0x008080;
constexpr Colour kGray = 0x808080;
constexpr Colour kSilver = 0xC0C0C0;
constexpr Colour kMediumGray = 0xA0A0A4;
constexpr Colour kOrange = 0xFF6020;
// The desktop's own colours: resolved by the widget layer from the palette.
constexpr Colour kButtonFace = 0xFF000001;
constexpr Colour kMenu = 0xFF000002;
}  // namespace colour

}  // namespace krv
