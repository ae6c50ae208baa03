#pragma once

#include "APIThreadActionRecommendation.h"

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// A task that belongs to a Thread, taken from one of its transcripts. Status and priority are the
// server's strings; "TODO" stands for a status the server did not give.
struct APIThreadAction {
    QString taskId;
    QString title;
    std::optional<QString> description;
    QString status = QStringLiteral("TODO");
    std::optional<QString> priority;
    std::optional<Timestamp> dueDate;
    std::optional<Timestamp> updatedAt;
    QString transcriptId;
    std::optional<APIThreadActionRecommendation> recommendation;

    bool operator==(const APIThreadAction&) const = default;
};

void from_json(const json::Json& j, APIThreadAction& action);

} // namespace keldra
