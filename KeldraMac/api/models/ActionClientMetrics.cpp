/*
 * Builds single metric events and converts them to and from JSON. Each factory starts from the
 * default event and platform and fills in only its own measurement, so the other optionals stay
 * empty. MetricsBody wraps a list of such events under "events" for sending.
 */
#include "api/models/ActionClientMetrics.h"

#include "core/JsonCoder.h"

namespace keldra {

ActionClientMetrics ActionClientMetrics::firstUsefulUi(qint64 milliseconds)
{
    ActionClientMetrics metrics;
    metrics.timeToFirstUsefulUiMs = milliseconds;
    return metrics;
}

ActionClientMetrics ActionClientMetrics::preview(qint64 milliseconds)
{
    ActionClientMetrics metrics;
    metrics.timeToPreviewMs = milliseconds;
    return metrics;
}

// Gate and outcome are set together, and the outcome is taken as given, without a check against
// the known words.
ActionClientMetrics ActionClientMetrics::gateEnded(QString gate, QString outcome)
{
    ActionClientMetrics metrics;
    metrics.gate = std::move(gate);
    metrics.gateOutcome = std::move(outcome);
    return metrics;
}

void to_json(json::Json& j, const ActionClientMetrics& metrics)
{
    // Starting from an empty object drops whatever j held before.
    j = json::Json::object();
    json::put(j, "event", metrics.event);
    json::put(j, "platform", metrics.platform);
    json::put(j, "timeToFirstUsefulUiMs", metrics.timeToFirstUsefulUiMs);
    json::put(j, "timeToPreviewMs", metrics.timeToPreviewMs);
    json::put(j, "gate", metrics.gate);
    json::put(j, "gateOutcome", metrics.gateOutcome);
}

void from_json(const json::Json& j, ActionClientMetrics& metrics)
{
    // The defaults of event and platform do not help in decoding: both keys must be present.
    metrics.event = json::required<QString>(j, "event");
    metrics.platform = json::required<QString>(j, "platform");
    metrics.timeToFirstUsefulUiMs = json::optional<qint64>(j, "timeToFirstUsefulUiMs");
    metrics.timeToPreviewMs = json::optional<qint64>(j, "timeToPreviewMs");
    metrics.gate = json::optional<QString>(j, "gate");
    metrics.gateOutcome = json::optional<QString>(j, "gateOutcome");
}

void to_json(json::Json& j, const MetricsBody& body)
{
    j = json::Json::object();
    json::put(j, "events", body.events);
}

} // namespace keldra
