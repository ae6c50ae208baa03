#pragma once

#include "tasks/TaskPlanViewModel.h"

#include <QString>

#include <utility>

namespace keldra {

// Why it matters as one text: importance and cost of inaction, each trimmed, the empty ones left
// out, joined by a blank line.
QString whyItMattersText(const EditablePlanHeader& header);

// The committed text cut at blank lines into trimmed, non-empty paragraphs: the first is the
// importance, the rest, joined by blank lines, the cost of inaction.
std::pair<QString, QString> splitWhyItMatters(const QString& text);

} // namespace keldra
