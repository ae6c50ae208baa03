#pragma once

#include "ChatSkillPlatform.h"
#include "ChatSkillSurface.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One chat skill as the backend lists it: a slash command or a capability, with its readiness.
struct ChatSkillState {
    enum class Status { ready, needsSetup, notHere, off };

    QString id;
    QString command;
    QString title;
    QString description;
    std::optional<QString> argumentHint;
    QString kind;
    Status status = Status::ready;
    std::optional<QString> reason;
    std::optional<QString> fix;
    std::optional<QString> action;
    std::optional<QString> device;
    std::optional<QString> lastReportAt; // as the backend sent it
    std::optional<QString> note;

    bool operator==(const ChatSkillState&) const = default;

    // What a compose box offers before the backend's list arrives: the skills overview, asking
    // Codex and Python, then the prompt skills of the surface. Built once per surface and platform.
    static const std::vector<ChatSkillState>& builtInSkills(ChatSkillSurface surface, ChatSkillPlatform platform);

    // The plain-text details a user copies when a skill is not ready: id, raw status, then reason,
    // fix, device and last report where present; one line each, no trailing line feed.
    QString statusReport() const;
    // The one-line state shown with a skill ("Ready", "Needs setup", ...).
    QString statusLabel() const;
};

namespace chat_skill_state_status {
QString toRaw(ChatSkillState::Status status);
// Exact, case-sensitive match; any other string is no status.
std::optional<ChatSkillState::Status> fromRaw(const QString& raw);
} // namespace chat_skill_state_status

// A status decodes from its raw value; any other string or a non-string fails.
void from_json(const json::Json& j, ChatSkillState::Status& status);
void to_json(json::Json& j, ChatSkillState::Status status);

// Strict: the six required members must be present with their types, a status must be one of the
// raw values, and a present optional member must be a string.
void from_json(const json::Json& j, ChatSkillState& skill);
void to_json(json::Json& j, const ChatSkillState& skill);

} // namespace keldra
