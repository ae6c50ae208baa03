#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A calendar event the backend suggests for a memory; identified by its eventId. Strict: a missing
// required key or any mistyped value fails it.
struct MemoryCalendarSuggestion {
    QString providerId;
    QString calendarId;
    QString eventId;
    std::optional<QString> seriesId;
    std::optional<QString> title;
    // The start timestamp, as the backend writes it.
    QString start;

    bool operator==(const MemoryCalendarSuggestion&) const = default;

    // A suggestion object of a memory's stored meeting JSON: none unless the ids and the start are
    // texts; the series and title only where they are texts.
    static std::optional<MemoryCalendarSuggestion> fromDictionary(const json::Json& dictionary);
};

void from_json(const json::Json& j, MemoryCalendarSuggestion& suggestion);
void to_json(json::Json& j, const MemoryCalendarSuggestion& suggestion);

} // namespace keldra
