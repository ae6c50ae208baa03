/*
 * Writes the action request bodies as JSON, one to_json for each struct. Each starts by assigning
 * an empty object, which drops whatever j held and makes a body with nothing to send {} rather
 * than null.
 */
#include "api/models/ActionRequestBodies.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const DecideBody& body)
{
    j = json::Json::object();
    json::put(j, "actionId", body.actionId);
    json::put(j, "override", body.override);
    json::put(j, "clientTimeZone", body.clientTimeZone);
}

void to_json(json::Json& j, const SaveBody& body)
{
    j = json::Json::object();
    json::put(j, "actionId", body.actionId);
    json::put(j, "inputs", body.inputs);
    json::put(j, "override", body.override);
    json::put(j, "clientTimeZone", body.clientTimeZone);
}

// inputVersion is not optional, so the caller needs the version from the view's confirmation state
// before confirming or executing.
void to_json(json::Json& j, const VersionBody& body)
{
    j = json::Json::object();
    json::put(j, "actionId", body.actionId);
    json::put(j, "inputVersion", body.inputVersion);
    json::put(j, "clientTimeZone", body.clientTimeZone);
}

void to_json(json::Json& j, const GuidanceBody& body)
{
    j = json::Json::object();
    json::put(j, "actionId", body.actionId);
}

void to_json(json::Json& j, const SaveGuidanceBody& body)
{
    j = json::Json::object();
    json::put(j, "actionId", body.actionId);
    json::put(j, "steps", body.steps);
    json::put(j, "tips", body.tips);
}

void to_json(json::Json& j, const EmailDraftBody& body)
{
    j = json::Json::object();
    json::put(j, "actionId", body.actionId);
    if (body.note) {
        // Trimming comes before the empty test, so "  hi " is sent as "hi" and a note of spaces
        // leaves no key.
        const QString note = body.note->trimmed();
        if (!note.isEmpty())
            json::put(j, "note", note);
    }
    // Unset and false are treated alike.
    if (body.regenerate.value_or(false))
        json::put(j, "regenerate", true);
}

} // namespace keldra
