#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One Thread in the Threads list. Only "id" is required; every other member falls back to its
// default with a report.
struct APIThreadItem {
    QString id;
    QString subject;
    std::optional<QString> summary;
    // The number of memories linked to the Thread.
    qint64 memoryCount = 0;
    // The server's word for the state of the spoken summary.
    QString ttsStatus = QStringLiteral("none");
    bool isFavorite = false;
    std::optional<Timestamp> createdAt;
};

void from_json(const json::Json& j, APIThreadItem& item);
void to_json(json::Json& j, const APIThreadItem& item);

} // namespace keldra
