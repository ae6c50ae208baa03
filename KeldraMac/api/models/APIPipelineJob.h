#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// One processing job of the backend. Only "id" is required; every other member is reported and
// left at its default when it fails. The texts are the server's own words, not closed sets.
struct APIPipelineJob {
    QString id;
    QString type = QStringLiteral("unknown");
    std::optional<QString> title;
    QString status = QStringLiteral("unknown");
    std::optional<QString> memoryId;
    std::optional<double> progress;
    std::optional<QString> error;
    // Server text, not parsed.
    QString date;
    QString source;
    std::optional<QString> captureType;
};

void from_json(const json::Json& j, APIPipelineJob& job);

} // namespace keldra
