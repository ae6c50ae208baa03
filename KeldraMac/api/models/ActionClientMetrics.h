#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One client timing or permission-gate event of the action surface. The platform stays "ios":
// the backend groups the client events of every app under it.
struct ActionClientMetrics {
    QString event = QStringLiteral("client");
    QString platform = QStringLiteral("ios");
    std::optional<qint64> timeToFirstUsefulUiMs;
    std::optional<qint64> timeToPreviewMs;
    std::optional<QString> gate;
    std::optional<QString> gateOutcome;

    static ActionClientMetrics firstUsefulUi(qint64 milliseconds);
    static ActionClientMetrics preview(qint64 milliseconds);
    // outcome: "completed", "failed" or "declined".
    static ActionClientMetrics gateEnded(QString gate, QString outcome);

    bool operator==(const ActionClientMetrics&) const = default;
};

struct MetricsBody {
    std::vector<ActionClientMetrics> events;
};

void to_json(json::Json& j, const ActionClientMetrics& metrics);
void from_json(const json::Json& j, ActionClientMetrics& metrics);
void to_json(json::Json& j, const MetricsBody& body);

} // namespace keldra
