#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The backend's answer to a request for an email draft: the draft document and, when already
// written, its body. The status is the backend's and is carried as it is.
struct ActionEmailDraftState {
    QString assetId;
    QString status;
    std::optional<QString> body;

    bool operator==(const ActionEmailDraftState&) const = default;
};

// One decision offered for an email.
struct ActionEmailDecision {
    QString label;
    QString summary;

    bool operator==(const ActionEmailDecision&) const = default;
};

// An acknowledgement: any JSON value, nothing of it read.
struct ActionAckResponse {};

void from_json(const json::Json& j, ActionEmailDraftState& state);
void from_json(const json::Json& j, ActionEmailDecision& decision);
void from_json(const json::Json& j, ActionAckResponse& ack);

} // namespace keldra
