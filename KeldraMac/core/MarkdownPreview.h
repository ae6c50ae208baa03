#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The preview of a memory: the preferred text as it is when it is not blank, else the fallback's
// Markdown flattened to one line of plain words; at most maxLength characters, nothing appended.
QString markdownPreview(const std::optional<QString>& preferred, const std::optional<QString>& fallback,
                        int maxLength);

} // namespace keldra
