#pragma once

#include "api/models/MemorySummary.h"

#include <QString>

#include <utility>
#include <vector>

namespace keldra {

// A titled, numbered list of the summary: a section of the memory's template.
using MemorySummaryListSection = std::pair<QString, std::vector<QString>>;

// The summary of a memory as one Markdown text: its text, "Key points", the template's sections,
// "Follow Up" and the related topics, blank lines between them; empty parts are left out. The
// summary's action items are not part of it.
QString memorySummaryMarkdown(const MemorySummary& summary, const std::vector<MemorySummaryListSection>& templateSections,
                              const std::vector<QString>& relatedTopics);

// Whether a transcript (its segments joined) is too short to be summarised: 1 to 139 characters.
// An empty transcript is not too short; it has nothing to summarise yet.
bool memoryTranscriptTooShort(const QString& transcriptText);

} // namespace keldra
