/*
 * Decodes a memory's potential actions with two degrees of strictness. Single entries are strict
 * and throw, and the reply's overload catches this for each top-level member, so damage in one
 * list leaves the other intact.
 */
#include "APIPotentialActions.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// A member that is missing, null or does not decode gives the fallback.
template <class T>
T potentialActionsMember(const json::Json& j, const char* key, T fallback)
{
    // A throw comes from the decoding, before value_or can move the fallback, so the handler still
    // returns it whole.
    try {
        return json::optional<T>(j, key).value_or(std::move(fallback));
    } catch (const DecodingError&) {
        return fallback;
    }
}

} // namespace

void from_json(const json::Json& j, APIPotentialActions::Item& item)
{
    item.index = json::required<qint64>(j, "index");
    item.text = json::required<QString>(j, "text");
    item.taskId = json::optional<QString>(j, "taskId");
    item.draftAssetId = json::optional<QString>(j, "draftAssetId");
}

void from_json(const json::Json& j, APIPotentialActions::ThreadAction& action)
{
    action.id = json::required<QString>(j, "id");
    action.title = json::required<QString>(j, "title");
    action.taskId = json::optional<QString>(j, "taskId");
    action.draftAssetId = json::optional<QString>(j, "draftAssetId");
}

// The action may be absent, but one that is present without its id or title fails the suggestion,
// and with it the whole threads list.
void from_json(const json::Json& j, APIPotentialActions::ThreadSuggestion& suggestion)
{
    suggestion.threadId = json::required<QString>(j, "threadId");
    suggestion.subject = json::required<QString>(j, "subject");
    suggestion.section = json::required<QString>(j, "section");
    suggestion.action = json::optional<APIPotentialActions::ThreadAction>(j, "action");
}

void from_json(const json::Json& j, APIPotentialActions& actions)
{
    // Checked outside the tolerant reads, so a reply of the wrong shape is an error and not an
    // empty result.
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    // One unreadable item empties the whole list; the good items beside it are not kept.
    actions.items = potentialActionsMember<std::vector<APIPotentialActions::Item>>(j, "items", {});
    actions.threads = potentialActionsMember<std::vector<APIPotentialActions::ThreadSuggestion>>(j, "threads", {});
    actions.threadsBuilt = potentialActionsMember<bool>(j, "threadsBuilt", false);
}

} // namespace keldra
