#pragma once

#include "api/models/ToolUseItem.h"

#include <QString>

#include <optional>

namespace keldra {

// How the tool calls of an answer are listed: a short label, a symbol name and, for notebook
// tools, a one-line detail. Names are matched lower-cased, mostly by fragment, so a family of
// backend tools shares one label.
QString toolDisplayName(const ToolUseItem& item);
QString toolIconName(const ToolUseItem& item);
std::optional<QString> toolDetailText(const ToolUseItem& item);

} // namespace keldra
