#pragma once

#include "api/models/MemoryItem.h"
#include "core/MarkdownPreview.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

struct TranscriptRecord;

// A memory as the lists show it, from its local "transcript" row. Never fails: a missing title reads
// "Untitled", an unreadable date is `now`, missing summary and notes give an empty snippet.
MemoryItem memoryItem(const TranscriptRecord& record, Timestamp now);

// The first of the edited name, the meeting title, the name and the fallback that is not blank,
// trimmed; empty when all are blank.
QString resolvedMemoryTitle(const std::optional<QString>& editedName, const std::optional<QString>& name,
                            const std::optional<QString>& meetingTitle, const QString& fallback);

// Seconds as whole seconds toward zero; a value that is not finite or does not fit has none.
std::optional<qint64> memoryDurationSeconds(const std::optional<double>& duration);

// The minutes' title in a row's "meeting" JSON ({"minutes": {"title": ...}}), trimmed; none for any
// other shape or a blank title.
std::optional<QString> minutesTitle(const std::optional<QString>& meeting);

} // namespace keldra
