#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketRootInfo.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

namespace packet_agent {
// What the user pastes into the agent to build the packet; Claude Code first adds a packets root
// that lies outside the repository.
QString applyCommand(PacketAgent agent, const QString& ref, const std::optional<PacketRootInfo>& root);
// One shell line that starts the agent in the checkout on the packet.
QString startCommand(PacketAgent agent, const QString& ref, const std::optional<QString>& folder,
                     const std::optional<PacketRootInfo>& root);
} // namespace packet_agent

namespace packet_build_session {
// "Claude Code", "Codex", else "A coding agent".
QString agentName(const PacketBuildSession& session);
std::optional<QString> openLabel(const PacketBuildSession& session);
// "#12" for a pull request on GitHub, else its host and path.
std::optional<QString> pullRequestLabel(const PacketBuildSession& session);
} // namespace packet_build_session

// The session whose agent reported last, within ten minutes of now.
std::optional<PacketBuildSession> activeBuildSession(const std::vector<PacketBuildSession>& sessions, Timestamp now);
bool isBuildActive(const std::vector<PacketBuildSession>& sessions, Timestamp now);
// Who is building, or when the packet last synced; none without sessions.
std::optional<QString> buildStatusLine(const std::vector<PacketBuildSession>& sessions, Timestamp now);

namespace packet_pull_request {
QString stateLabel(const PacketPullRequest& pullRequest);
QString statusText(const PacketPullRequest& pullRequest, Timestamp now);
QString provenance(const PacketPullRequest& pullRequest);
} // namespace packet_pull_request

// True when some pull request is not merged and the last check is missing or five minutes old.
bool pullRequestsNeedRefresh(const std::vector<PacketPullRequest>& pullRequests, const std::optional<Timestamp>& lastChecked,
                             Timestamp now);

// A repository's identity for comparing: lower case, without scheme or "git@", ":" as "/",
// without ".git" and trailing slashes.
QString normalizedRepoIdentity(const QString& identity);

} // namespace keldra
