#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One row of the archived-Threads list. Only "id" is required; every other member falls back to
// its default with a report.
struct ArchivedThreadItem {
    QString id;
    QString subject;
    QString summary;
    qint64 messageCount = 0;
    std::optional<Timestamp> deletedAt;

    bool operator==(const ArchivedThreadItem&) const = default;
};

void from_json(const json::Json& j, ArchivedThreadItem& item);

} // namespace keldra
