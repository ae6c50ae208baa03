#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The outside AI assistants the program can be reached from.
enum class AssistantHost { claude, claudeCode, chatgpt, codex, other };

namespace assistant_host {
QString toRaw(AssistantHost host);
// Exact, case-sensitive match; any other text gives none.
std::optional<AssistantHost> fromRaw(const QString& raw);
// The command-line assistants, the only ones that get a setup script.
bool runsInTerminal(AssistantHost host);
// The name shown in texts, script headers and the saved file's name.
QString title(AssistantHost host);
} // namespace assistant_host

} // namespace keldra
