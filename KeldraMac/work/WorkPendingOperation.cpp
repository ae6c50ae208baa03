/*
 * Finds the actions of a task that still wait for the user to confirm an external write, by
 * reading the task's JSON. pending() sorts the action keys and passes each to operation(), which
 * runs a chain of checks and gives up at the first that fails. The checks read through member()
 * and trimmedString(), so a missing key, a wrong type or blank text comes out as null or empty and
 * is handled as a plain case. Between calls only constant word sets and one empty object are kept.
 */
#include "work/WorkPendingOperation.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace keldra {

namespace {

// Points into the given object, so the result lasts only as long as that object does. A key that
// holds JSON null gives a pointer to that null value, not nullptr, which is why callers still
// check the type.
const json::Json* member(const json::Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

QString trimmedMember(const json::Json& object, const char* key)
{
    return trimmedString(member(object, key));
}

// The exact word, or the fallback when the value is missing, not a string or not one of the words.
QString wordOf(const json::Json& object, const char* key, const QSet<QString>& words, const QString& fallback)
{
    const json::Json* value = member(object, key);
    if (!value || !value->is_string())
        return fallback;
    // Not trimmed, unlike trimmedMember(): " none" with a leading space is not "none" and gives
    // the fallback.
    const QString word = QString::fromStdString(value->get<std::string>());
    return words.contains(word) ? word : fallback;
}

bool isString(const json::Json* value, const char* word)
{
    // The type test must come first, as get_ref throws on a value that is not a string.
    return value && value->is_string() && value->get_ref<const std::string&>() == word;
}

const json::Json& emptyObject()
{
    // Static, so that the returned reference outlives the call.
    static const json::Json empty = json::Json::object();
    return empty;
}

} // namespace

QString trimmedString(const json::Json* value)
{
    if (!value || !value->is_string())
        return QString();
    return QString::fromStdString(value->get<std::string>()).trimmed();
}

const QSet<QString>& WorkPendingOperation::effects()
{
    // operation() accepts external_write alone. The other two words must still be listed: without
    // them wordOf() would turn "local_write" into the external_write fallback and let it through.
    static const QSet<QString> words{QStringLiteral("none"), QStringLiteral("local_write"), QStringLiteral("external_write")};
    return words;
}

const QSet<QString>& WorkPendingOperation::supports()
{
    // A word outside this set reads as guidance in operation(), which rules the action out.
    static const QSet<QString> words{QStringLiteral("execute"), QStringLiteral("handoff"), QStringLiteral("guidance")};
    return words;
}

const QSet<QString>& WorkPendingOperation::settlingStatuses()
{
    static const QSet<QString> words{QStringLiteral("succeeded"), QStringLiteral("reconciliation_pending")};
    return words;
}

bool workVersionsAreValid(const json::Json& versions)
{
    const json::Json* schema = member(versions, "schema");
    // A schema of 1 passes and 2 does not. The number test guards get<double>(), which throws on a
    // string.
    if (!schema || !schema->is_number() || !std::isfinite(schema->get<double>()) || schema->get<double>() > 1)
        return false;
    // These need only be non-blank here; isConfirmed() later compares "input" and "providerState"
    // with the confirmation.
    for (const char* key : {"context", "registry", "providerState", "input"}) {
        if (trimmedMember(versions, key).isEmpty())
            return false;
    }
    return true;
}

bool hasBlockingInputs(const json::Json* inputs)
{
    // A missing list, or a value that is not an array, blocks nothing.
    if (!inputs || !inputs->is_array())
        return false;
    return std::any_of(inputs->begin(), inputs->end(), [](const json::Json& input) {
        // An input blocks only when it has both a key and a label; an entry with just a key is
        // passed over.
        return input.is_object() && !trimmedMember(input, "key").isEmpty() && !trimmedMember(input, "label").isEmpty();
    });
}

bool isConfirmed(const json::Json* confirmation, const json::Json& versions)
{
    if (!confirmation || !confirmation->is_object())
        return false;
    const QString inputVersion = trimmedMember(*confirmation, "inputVersion");
    if (inputVersion.isEmpty() || trimmedMember(*confirmation, "capabilityVersion").isEmpty()
        || trimmedMember(*confirmation, "confirmedAt").isEmpty())
        return false;
    // A confirmation holds for one version of the inputs. If it was given for "v1" and the input
    // version is now "v2", it no longer counts and the action is pending again.
    if (inputVersion != trimmedMember(versions, "input"))
        return false;
    // The provider state is optional in a confirmation: blank matches any state, but a given one
    // must equal the current one.
    const QString providerState = trimmedMember(*confirmation, "providerState");
    return providerState.isEmpty() || providerState == trimmedMember(versions, "providerState");
}

bool outcomeSettles(const json::Json& outcome, const QString& capabilityId)
{
    // An outcome without a capabilityId would match an empty id, so callers must pass a non-empty
    // one, as operation() does.
    if (!outcome.is_object() || trimmedMember(outcome, "capabilityId") != capabilityId)
        return false;
    const json::Json* status = member(outcome, "status");
    if (!status || !status->is_string()
        || !WorkPendingOperation::settlingStatuses().contains(QString::fromStdString(status->get<std::string>())))
        return false;
    if (trimmedMember(outcome, "capabilityVersion").isEmpty() || trimmedMember(outcome, "executedAt").isEmpty())
        return false;
    const json::Json* object = member(outcome, "providerObject");
    // Success needs something to show for it: a provider object with both kind and objectId, or
    // else an asset id.
    const bool namesObject = object && object->is_object() && !trimmedMember(*object, "kind").isEmpty()
                             && !trimmedMember(*object, "objectId").isEmpty();
    return namesObject || !trimmedMember(outcome, "assetId").isEmpty();
}

bool hasSettlingOutcome(const json::Json* outcomes, const QString& capabilityId)
{
    if (!outcomes || !outcomes->is_array())
        return false;
    // One settling outcome is enough, wherever it stands in the list and whatever the others say.
    return std::any_of(outcomes->begin(), outcomes->end(),
                       [&](const json::Json& outcome) { return outcomeSettles(outcome, capabilityId); });
}

std::optional<WorkPendingOperation> WorkPendingOperation::operation(const QString& actionId,
                                                                    const json::Json& operationalizations,
                                                                    const json::Json& outcomes)
{
    // The temporary std::string lives to the end of this statement, so c_str() stays valid during
    // the lookup.
    const json::Json* found = member(operationalizations, actionId.toStdString().c_str());
    if (!found || !found->is_object())
        return std::nullopt;
    const json::Json& op = *found;
    const json::Json* versions = member(op, "versions");
    if (!versions || !versions->is_object() || !workVersionsAreValid(*versions))
        return std::nullopt;
    for (const char* key : {"actionId", "operationKind", "version"}) {
        if (trimmedMember(op, key).isEmpty())
            return std::nullopt;
    }
    // A missing or unknown effect counts as an external write, so such an action stays a candidate
    // for confirmation.
    if (wordOf(op, "effect", effects(), QStringLiteral("external_write")) != QLatin1String("external_write"))
        return std::nullopt;
    const QString capabilityId = trimmedMember(op, "capabilityId");
    // Here the fallback works the other way: missing or unknown support reads as guidance and
    // drops the action.
    if (capabilityId.isEmpty() || wordOf(op, "support", supports(), QStringLiteral("guidance")) == QLatin1String("guidance"))
        return std::nullopt;
    if (!isString(member(op, "availability"), "ready") || hasBlockingInputs(member(op, "blockingInputs"))
        || isConfirmed(member(op, "confirmation"), *versions))
        return std::nullopt;
    // Outcomes are filed under the same action key as the operationalizations.
    if (hasSettlingOutcome(member(outcomes, actionId.toStdString().c_str()), capabilityId))
        return std::nullopt;
    const QString intent = trimmedMember(op, "intent");
    return WorkPendingOperation{actionId, intent.isEmpty() ? std::nullopt : std::optional<QString>(intent)};
}

std::vector<WorkPendingOperation> WorkPendingOperation::pending(const json::Json* taskData)
{
    const json::Json* operationalizations = taskData ? member(*taskData, "operationalizations") : nullptr;
    if (!operationalizations || !operationalizations->is_object())
        return {};
    const json::Json* outcomes = member(*taskData, "actionOutcomes");
    // Without a usable outcome map no action counts as settled, so the other checks alone decide.
    const json::Json& outcomeMap = outcomes && outcomes->is_object() ? *outcomes : emptyObject();
    std::vector<QString> actionIds;
    for (const auto& entry : operationalizations->items())
        actionIds.push_back(QString::fromStdString(entry.key()));
    // Sorted here so that the result does not depend on the order in which the JSON object yields
    // its keys.
    std::sort(actionIds.begin(), actionIds.end());
    std::vector<WorkPendingOperation> operations;
    for (const QString& actionId : actionIds) {
        // The qualified name is needed: the local variable of the same name already hides the
        // method in its own initializer.
        if (auto operation = WorkPendingOperation::operation(actionId, *operationalizations, outcomeMap))
            operations.push_back(std::move(*operation));
    }
    return operations;
}

} // namespace keldra
