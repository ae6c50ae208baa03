#pragma once

#include "ui/Color.h"

namespace keldra {

// The colours the sidebar and the tab bar share with the rest of the window's frame.
struct MacShellColors {
    static Color chromeBackground() { return Color::adaptive(Color::fromHex(0xFBF6F4), 0x24201D); }
    static Color accent() { return Color::adaptive(Color::fromHex(0xB85520), 0xD0652A); }
    static Color itemFill() { return Color::adaptive(Color::fromHex(0xF3EBE7), 0x3A2B22); }
    static Color quietForeground() { return Color::adaptive(Color::fromHex(0x737373), 0xA39B95); }
    static Color faintForeground() { return Color::adaptive(Color::fromHex(0xA3A3A3), 0x8C847E); }
    static Color strongForeground() { return Color::adaptive(Color::fromHex(0x171717), 0xF3EEEA); }
    // Also the search button's fill.
    static Color hoverFill() { return Color::adaptive(Color::fromHex(0xE0D0C7), 0x3B3430); }
    static Color activeTabFill() { return Color::adaptive(Color::fromHex(0xFFFFFF), 0x1C1917); }
    static Color avatarRing() { return Color::adaptive(Color::fromHex(0xF5F5F5), 0x332E2A); }
};

} // namespace keldra
