#pragma once

#include "ui/Color.h"

#include <QString>

#include <utility>

namespace keldra {

// The two colours of a kind's badge gradient, from its top-leading to its bottom-trailing corner.
// The kind is compared as given (callers pass it lower-cased); an unknown kind gets the email pair
// when it is of the email family and a grey pair that follows the appearance otherwise.
std::pair<Color, Color> assetKindColors(const QString& kind);

} // namespace keldra
