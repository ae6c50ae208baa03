/*
 * Decodes the user settings, and reads and writes the notebook agent budget. The two Gmail flags
 * must be present; the other settings go through settingOr, so one that is missing or unreadable
 * does not cost the rest.
 */
#include "api/models/UserSettingsResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The member when it reads as T; else the fallback.
template <class T>
T settingOr(const json::Json& j, const char* key, T fallback)
{
    // A missing member takes the fallback through value_or, a mistyped one through the catch.
    // Exceptions other than DecodingError pass on to the caller.
    try {
        return json::optional<T>(j, key).value_or(fallback);
    } catch (const DecodingError&) {
        return fallback;
    }
}

} // namespace

void to_json(json::Json& j, const NotebookAgentBudget& budget)
{
    j = json::Json::object();
    json::put(j, "usd", budget.usd);
    json::put(j, "minutes", budget.minutes);
}

void from_json(const json::Json& j, NotebookAgentBudget& budget)
{
    budget.usd = json::required<double>(j, "usd");
    budget.minutes = json::required<double>(j, "minutes");
}

void from_json(const json::Json& j, UserSettingsResponse& settings)
{
    settings.gmailDraftSync = json::required<bool>(j, "gmailDraftSync");
    settings.gmailDraftSyncAvailable = json::required<bool>(j, "gmailDraftSyncAvailable");
    settings.inboxDepth = settingOr<qint64>(j, "inboxDepth", UserSettingsResponse::defaultInboxDepth);
    settings.calendarAutoLink = settingOr(j, "calendarAutoLink", true);
    settings.calendarOtherEvents = settingOr(j, "calendarOtherEvents", true);
    // The budget is all or nothing: {"usd": 5} without "minutes" fails its strict read, and both
    // figures then come from the default.
    settings.notebookAgentBudget = settingOr(j, "notebookAgentBudget", NotebookAgentBudget{});
}

} // namespace keldra
