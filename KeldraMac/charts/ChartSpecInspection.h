#pragma once

#include "core/JsonFwd.h"

#include <QStringList>

namespace keldra {

// What a chart definition (parsed JSON) reads and whether the program's own translation can
// draw it; neither changes the value.

// Appends each named data source found that `names` does not hold yet, in the order found:
// the unit's own "data", then its "layer", "concat", "hconcat" and "vconcat" members, then "spec".
void chartDataNames(const json::Json& value, QStringList& names);

// False when the definition uses a grammar feature only the kernel draws (transforms,
// faceting, composition, parameters, remote data, ...) or an encoding channel with no native mark
// property.
bool isNativelyDrawable(const json::Json& value, bool insideEncoding = false);

} // namespace keldra
