#pragma once

#include "platform/MathsEntries.h"

namespace keldra {

// The typesetter of the maths library the program ships (lib/keldra beside the program's folder),
// opened with the first call rather than linked: Qt's JavaScript engine then never loads at start.
// Where it cannot be opened, every formula fails with the reason.
std::unique_ptr<MathsTypesetter> makeMathsTypesetter();

} // namespace keldra
