/*
 * Decodes the backend's email answers: ids, statuses, labels and summaries must be present, a
 * draft's body may be absent, and an acknowledgement is accepted without a look at its JSON.
 */
#include "api/models/ActionEmailDraftState.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ActionEmailDraftState& state)
{
    state.assetId = json::required<QString>(j, "assetId");
    state.status = json::required<QString>(j, "status");
    state.body = json::optional<QString>(j, "body");
}

void from_json(const json::Json& j, ActionEmailDecision& decision)
{
    decision.label = json::required<QString>(j, "label");
    decision.summary = json::required<QString>(j, "summary");
}

void from_json(const json::Json&, ActionAckResponse&) {}

} // namespace keldra
