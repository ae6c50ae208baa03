#pragma once

#include "ui/Color.h"

#include <array>
#include <cstddef>

namespace keldra {

// The program's shared palette: every surface, text and accent colour, numbered in storage order.
// Built once on first use and never changed.
class Palette {
public:
    static constexpr std::size_t count = 109;

    static const Palette& shared();
    const Color& operator[](std::size_t index) const;
    // The entry's colour in the current appearance.
    static QColor currentColor(std::size_t index);

    // Names for the entries views reach for by purpose.
    static constexpr std::size_t windowBackground = 3;
    static constexpr std::size_t label = 6;
    static constexpr std::size_t secondaryLabel = 7;
    static constexpr std::size_t separator = 9;
    static constexpr std::size_t red = 10;
    static constexpr std::size_t orange = 12;
    static constexpr std::size_t cardBackground = 19;
    static constexpr std::size_t accent = 21;
    static constexpr std::size_t cardBorder = 24;
    static constexpr std::size_t primaryText = 34;
    static constexpr std::size_t secondaryText = 40;
    static constexpr std::size_t listBorder = 44;
    static constexpr std::size_t avatarFill = 41;
    static constexpr std::size_t avatarInitials = 50;
    static constexpr std::size_t toolbarTitle = 72;
    static constexpr std::size_t badgeFill = 83;
    static constexpr std::size_t badgeText = 85;
    static constexpr std::size_t loginGreen = 95;

private:
    Palette();
    std::array<Color, count> entries_;
};

} // namespace keldra
