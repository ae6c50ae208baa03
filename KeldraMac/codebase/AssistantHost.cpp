/*
 * Translates assistant hosts to and from short text identifiers through one shared table, and
 * tells which of them run in a terminal and what name to show.
 */
#include "codebase/AssistantHost.h"

#include <array>
#include <utility>

namespace keldra::assistant_host {

namespace {

// Both directions read this table, so a host without a row would turn into an empty string and
// could not be read back.
constexpr std::array<std::pair<AssistantHost, const char*>, 5> assistantHostRaws{{
    {AssistantHost::claude, "claude"},
    {AssistantHost::claudeCode, "claude-code"},
    {AssistantHost::chatgpt, "chatgpt"},
    {AssistantHost::codex, "codex"},
    {AssistantHost::other, "other"},
}};

} // namespace

QString toRaw(AssistantHost host)
{
    for (const auto& [each, raw] : assistantHostRaws) {
        if (each == host)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<AssistantHost> fromRaw(const QString& raw)
{
    for (const auto& [host, text] : assistantHostRaws) {
        if (raw == QLatin1String(text))
            return host;
    }
    return std::nullopt;
}

bool runsInTerminal(AssistantHost host)
{
    return host == AssistantHost::claudeCode || host == AssistantHost::codex;
}

QString title(AssistantHost host)
{
    // There is no default case, so a compiler that checks enum switches can point out a new host
    // that has no name yet.
    switch (host) {
    case AssistantHost::claude:
        return QStringLiteral("Claude");
    case AssistantHost::claudeCode:
        return QStringLiteral("Claude Code");
    case AssistantHost::chatgpt:
        return QStringLiteral("ChatGPT");
    case AssistantHost::codex:
        return QStringLiteral("Codex");
    case AssistantHost::other:
        break;
    }
    return QStringLiteral("Other agents");
}

} // namespace keldra::assistant_host
