#include "ChatSkillState.h"

#include "core/JsonCoder.h"

#include <array>
#include <utility>

namespace keldra {

namespace {

using Status = ChatSkillState::Status;

constexpr std::array<std::pair<Status, const char*>, 4> statusNames{{
    {Status::ready, "ready"},
    {Status::needsSetup, "needs_setup"},
    {Status::notHere, "not_here"},
    {Status::off, "off"},
}};

} // namespace

namespace chat_skill_state_status {

QString toRaw(Status status)
{
    for (const auto& [candidate, name] : statusNames) {
        if (candidate == status)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<Status> fromRaw(const QString& raw)
{
    for (const auto& [status, name] : statusNames) {
        if (raw == QLatin1String(name))
            return status;
    }
    return std::nullopt;
}

} // namespace chat_skill_state_status

void from_json(const json::Json& j, Status& status)
{
    const auto value = chat_skill_state_status::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!value)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize Status from invalid String value"));
    status = *value;
}

void to_json(json::Json& j, Status status)
{
    json::JsonCoder<QString>::encode(j, chat_skill_state_status::toRaw(status));
}

void from_json(const json::Json& j, ChatSkillState& skill)
{
    skill.id = json::required<QString>(j, "id");
    skill.command = json::required<QString>(j, "command");
    skill.title = json::required<QString>(j, "title");
    skill.description = json::required<QString>(j, "description");
    skill.argumentHint = json::optional<QString>(j, "argumentHint");
    skill.kind = json::required<QString>(j, "kind");
    skill.status = json::required<Status>(j, "status");
    skill.reason = json::optional<QString>(j, "reason");
    skill.fix = json::optional<QString>(j, "fix");
    skill.action = json::optional<QString>(j, "action");
    skill.device = json::optional<QString>(j, "device");
    skill.lastReportAt = json::optional<QString>(j, "lastReportAt");
    skill.note = json::optional<QString>(j, "note");
}

void to_json(json::Json& j, const ChatSkillState& skill)
{
    j = json::Json::object();
    json::put(j, "id", skill.id);
    json::put(j, "command", skill.command);
    json::put(j, "title", skill.title);
    json::put(j, "description", skill.description);
    json::put(j, "argumentHint", skill.argumentHint);
    json::put(j, "kind", skill.kind);
    json::put(j, "status", skill.status);
    json::put(j, "reason", skill.reason);
    json::put(j, "fix", skill.fix);
    json::put(j, "action", skill.action);
    json::put(j, "device", skill.device);
    json::put(j, "lastReportAt", skill.lastReportAt);
    json::put(j, "note", skill.note);
}

} // namespace keldra
