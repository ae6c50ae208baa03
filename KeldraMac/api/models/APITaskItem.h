#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One task as the backend sends it. Only "id" is required; every other member falls back to its
// default with a report. Keys are read and written in the wire order, which puts "isFavorite"
// before "status"; the fields keep the backend's own order.
struct APITaskItem {
    QString id;
    QString title;
    std::optional<QString> priority;
    std::vector<QString> tags;
    std::optional<Timestamp> dueDate;
    bool isCompleted = false;
    bool hasProgress = false;
    QString status = QStringLiteral("unknown");
    Timestamp updatedAt;
    Timestamp createdAt;
    std::optional<QString> description;
    bool isFavorite = false;
    std::optional<QString> sourceMemoryId;
    std::optional<QString> sourceMemoryTitle;
};

void from_json(const json::Json& j, APITaskItem& task);
void to_json(json::Json& j, const APITaskItem& task);

} // namespace keldra
