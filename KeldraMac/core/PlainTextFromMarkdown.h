#pragma once

#include <QString>

namespace keldra {

// Drops the common Markdown marks (emphasis, strike, inline code, heading and list markers) and
// keeps their text, for one-line labels. Does not trim.
QString plainTextFromMarkdown(const QString& markdown);

} // namespace keldra
