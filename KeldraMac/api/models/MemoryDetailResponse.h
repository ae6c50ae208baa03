#pragma once

#include "APITaskItem.h"
#include "MemoryCalendarEventInfo.h"
#include "MemoryCalendarSuggestion.h"
#include "MemorySummary.h"
#include "MemoryTranscript.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One memory in full. Only a missing or non-text "id" fails it; every other bad member is reported
// and replaced by its default, so one odd value never empties the memory screen.
struct MemoryDetailResponse {
    QString id;
    QString title;
    Timestamp updatedAt;
    std::optional<qint64> durationSeconds;
    QString type = QStringLiteral("unknown");
    QString status = QStringLiteral("unknown");
    MemorySummary summary;
    std::vector<QString> tags;
    std::optional<std::vector<QString>> relatedTopics;
    std::optional<MemoryTranscript> transcript;
    std::optional<QString> notes;
    // Always present after decoding.
    std::optional<std::vector<APITaskItem>> tasks;
    std::optional<QString> captureType;
    std::optional<MemoryCalendarEventInfo> calendarEvent;
    std::vector<MemoryCalendarSuggestion> calendarSuggestions;
    // Local only: never decoded or encoded.
    std::optional<Timestamp> recordedAt;
};

void from_json(const json::Json& j, MemoryDetailResponse& memory);
void to_json(json::Json& j, const MemoryDetailResponse& memory);

} // namespace keldra
