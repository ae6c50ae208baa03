#pragma once

#include "ui/CodeHighlighter.h"

namespace keldra {

// Read-only code coloured for the appearance ("atom-one-dark" when dark, else "github") on the
// shared highlighter, whose theme is set only when the appearance asks for another. The colours
// alone are kept, so that the caller's monospaced font and box apply. An empty or unknown
// language gives the plain text.
HighlightedText highlightedCode(const QString& code, const QString& language, bool darkAppearance);

} // namespace keldra
