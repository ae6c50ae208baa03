#pragma once

#include "api/models/ActionJSON.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// The bodies of the action requests. Optional fields that hold nothing are left out.

// Loads the view, or chooses a route.
struct DecideBody {
    std::optional<QString> actionId;
    std::optional<QString> override;
    std::optional<QString> clientTimeZone;
};

// Saves the user's inputs; "inputs" is always written, {} when empty.
struct SaveBody {
    std::optional<QString> actionId;
    std::map<QString, ActionJSON> inputs;
    std::optional<QString> override;
    std::optional<QString> clientTimeZone;
};

// Confirms or executes the inputs of this version.
struct VersionBody {
    std::optional<QString> actionId;
    QString inputVersion;
    std::optional<QString> clientTimeZone;
};

// Asks for guidance, or for an email body.
struct GuidanceBody {
    std::optional<QString> actionId;
};

struct SaveGuidanceBody {
    std::optional<QString> actionId;
    std::vector<QString> steps;
    std::vector<QString> tips;
};

// Asks for an email draft. The note is sent trimmed, and not at all when nothing remains; false
// is never sent for regenerate.
struct EmailDraftBody {
    std::optional<QString> actionId;
    std::optional<QString> note;
    std::optional<bool> regenerate;
};

void to_json(json::Json& j, const DecideBody& body);
void to_json(json::Json& j, const SaveBody& body);
void to_json(json::Json& j, const VersionBody& body);
void to_json(json::Json& j, const GuidanceBody& body);
void to_json(json::Json& j, const SaveGuidanceBody& body);
void to_json(json::Json& j, const EmailDraftBody& body);

} // namespace keldra
