#pragma once

#include <QString>

namespace keldra {

// A text as the debug descriptions write it: in double quotes, with backslashes and double quotes escaped.
QString quoted(const QString& text);

} // namespace keldra
