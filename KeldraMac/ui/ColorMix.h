#pragma once

#include <QColor>

namespace keldra {

// The colour a fraction t of the way from one colour to another, channel by channel, opacity included:
// what a colour change that animates shows between its two ends.
QColor mixColors(const QColor& from, const QColor& to, qreal t);

} // namespace keldra
