#pragma once

#include <QString>

namespace keldra::codebase_text {

// A path inside the home folder starts with "~"; the test is on the text alone.
QString shownPath(const QString& path);

} // namespace keldra::codebase_text
