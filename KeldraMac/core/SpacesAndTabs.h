#pragma once

#include <QString>

namespace keldra {

// The text without spaces and tabs at either end. Line breaks stay: where stored text is trimmed
// this way, a line break is part of what was written.
QString trimmedSpacesAndTabs(const QString& text);

} // namespace keldra
