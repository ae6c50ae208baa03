#pragma once

#include "ui/Color.h"

#include <QString>

#include <array>

namespace keldra {

// The four states a status dot shows, in this order.
enum class StatusMark {
    needsYou,
    failed,
    ready,
    working,
};

namespace status_mark {
constexpr std::array<StatusMark, 4> allCases{StatusMark::needsYou, StatusMark::failed, StatusMark::ready, StatusMark::working};
// The spoken text when the owner gives none.
QString defaultText(StatusMark mark);
const Color& color(StatusMark mark);
} // namespace status_mark

} // namespace keldra
