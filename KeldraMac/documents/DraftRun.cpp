/*
 * Reads the state of a draft's run and its code base details from optional texts in the document's
 * row. Both JSON readers go through draftRunDataObject, which turns absent, malformed or
 * non-object data into none, so callers need no error handling for bad JSON. The run constructor
 * starts from idle and changes kind only for a status it knows.
 */
#include "DraftRun.h"

#include "api/models/WorkflowProgressData.h"
#include "core/JsonCoder.h"

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

std::optional<json::Json> draftRunDataObject(const std::optional<QString>& data)
{
    if (!data)
        return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so fails the next test.
    json::Json parsed = json::Json::parse(data->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

} // namespace

DraftRun::DraftRun(const std::optional<QString>& processingStatus, const std::optional<QString>& progress)
{
    if (!processingStatus)
        return;
    if (*processingStatus == u"pending" || *processingStatus == u"processing") {
        kind = Kind::writing;
        return;
    }
    if (*processingStatus != u"failed")
        return;
    // Set before the progress is decoded, so that progress which can't be read still leaves a
    // failed run. A stopped run also arrives with the status "failed", and only its phase tells
    // the two apart.
    kind = Kind::failed;
    const auto decoded = workflowProgressFromText(progress);
    if (!decoded)
        return;
    if (decoded->phase == QStringLiteral("stopped")) {
        kind = Kind::stopped;
        return;
    }
    message = decoded->error;
}

DraftRun DraftRun::failed(std::optional<QString> message)
{
    DraftRun run;
    run.kind = Kind::failed;
    run.message = std::move(message);
    return run;
}

DraftRun DraftRun::of(Kind kind)
{
    DraftRun run;
    run.kind = kind;
    return run;
}

bool isCodebaseGrounded(const std::optional<QString>& data)
{
    const auto object = draftRunDataObject(data);
    if (!object)
        return false;
    const auto found = object->find("codebase");
    // A "codebase" that is null or a string does not count. A grounded document may still lack a
    // repository identity, which groundedRepositoryIdentity looks for deeper down.
    return found != object->end() && found->is_object();
}

std::optional<QString> groundedRepositoryIdentity(const std::optional<QString>& data)
{
    const auto object = draftRunDataObject(data);
    if (!object)
        return std::nullopt;
    // Walks codebase, then expectedReading, without copying: node points into object, which has to
    // stay alive until the identity is read.
    const json::Json* node = &*object;
    for (const char* key : {"codebase", "expectedReading"}) {
        const auto found = node->find(key);
        if (found == node->end() || !found->is_object())
            return std::nullopt;
        node = &*found;
    }
    const auto identity = node->find("identity");
    if (identity == node->end() || !identity->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(identity->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

const std::vector<TaskActionType>& nonEmailActionTypes()
{
    // Built once on first use, so the returned reference stays valid between calls.
    static const std::vector<TaskActionType> types = [] {
        std::vector<TaskActionType> result;
        for (TaskActionType type : task_action_type::allCases())
            if (type != TaskActionType::email)
                result.push_back(type);
        return result;
    }();
    return types;
}

} // namespace keldra
