/*
 * Builds the commands that start a coding agent on a packet, and the short texts that describe
 * build sessions and pull requests. The functions keep no state: the ones that depend on time take
 * now as an argument, so the same input gives the same text. Session times arrive as optional
 * strings and go through one parser, where missing and unreadable both become none. Two age limits
 * decide when a build counts as active and when pull requests are due for another check.
 */
#include "packets/PacketAgentCommands.h"

#include "core/RelativeAgeText.h"
#include "core/ShellQuoted.h"
#include "core/WrittenURL.h"

#include <QStringList>
#include <QUrl>

namespace keldra {

namespace {

constexpr auto recheckAge = std::chrono::seconds(300);
constexpr auto activityWindow = std::chrono::seconds(600);

std::optional<Timestamp> sessionTime(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The two forms are parsed separately, so a time with fractional seconds and one without are
    // both accepted.
    if (auto withFraction = timestamp::parseInternetDateTime(*text, true))
        return withFraction;
    return timestamp::parseInternetDateTime(*text, false);
}

// An unknown root counts as inside, so no extra folder is added without evidence.
bool outsideRepo(const std::optional<PacketRootInfo>& root)
{
    return root && !root->inRepo;
}

QString applyText(PacketAgent agent, const QString& ref)
{
    return agent == PacketAgent::claude ? QStringLiteral("/keldra:apply ") + ref : QStringLiteral("$keldra-apply ") + ref;
}

// Inside double quotes the shell still reads \, ", $ and `.
QString doubleQuotedEscaped(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\' || c == u'"' || c == u'$' || c == u'`')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

namespace packet_agent {

// Text to enter in a running agent, not in a shell, so the ref is not escaped. For Claude, a root
// outside the repo puts an "/add-dir" line first; Codex gets the apply line alone.
QString applyCommand(PacketAgent agent, const QString& ref, const std::optional<PacketRootInfo>& root)
{
    if (agent == PacketAgent::claude && outsideRepo(root))
        return QStringLiteral("/add-dir ") + shellQuoted(root->root) + u'\n' + applyText(agent, ref);
    return applyText(agent, ref);
}

// Builds one shell line. With Claude, no folder, no root and the ref a$b it gives: claude
// "/keldra:apply a\$b". With a folder, "cd" and "&&" come first, so the agent starts only if the
// folder can be entered.
QString startCommand(PacketAgent agent, const QString& ref, const std::optional<QString>& folder,
                     const std::optional<PacketRootInfo>& root)
{
    QStringList words;
    if (folder && !folder->isEmpty())
        words << QStringLiteral("cd ") + shellQuoted(*folder) + QStringLiteral(" &&");
    words << (agent == PacketAgent::claude ? QStringLiteral("claude") : QStringLiteral("codex"));
    if (outsideRepo(root))
        words << QStringLiteral("--add-dir ") + shellQuoted(root->root);
    // The backslash keeps the shell from expanding $keldra as a variable inside the double quotes,
    // which would lose the start of the command's name.
    const QString command = agent == PacketAgent::claude ? QStringLiteral("/keldra:apply ") : QStringLiteral("\\$keldra-apply ");
    words << u'"' + command + doubleQuotedEscaped(ref) + u'"';
    return words.join(u' ');
}

} // namespace packet_agent

namespace packet_build_session {

QString agentName(const PacketBuildSession& session)
{
    if (session.agent == QStringLiteral("claude-code"))
        return QStringLiteral("Claude Code");
    if (session.agent == QStringLiteral("codex"))
        return QStringLiteral("Codex");
    return QStringLiteral("A coding agent");
}

std::optional<QString> openLabel(const PacketBuildSession& session)
{
    if (!session.sessionUrl)
        return std::nullopt;
    return QStringLiteral("Open in ") + agentName(session);
}

std::optional<QString> pullRequestLabel(const PacketBuildSession& session)
{
    if (!session.prUrl)
        return std::nullopt;
    // The host as written: QUrl lowers it, and the comparison with GitHub's is exact.
    const WrittenURL address(*session.prUrl);
    if (!address.isValid())
        return std::nullopt;
    const QString path = address.url().path(QUrl::FullyDecoded);
    // The root "/" counts as the first component, as a file path's components do.
    QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    components.prepend(QStringLiteral("/"));
    // The path "/o/r/pull/12" splits into "/", "o", "r", "pull" and "12", giving "#12"; a longer
    // path such as "/o/r/pull/12/files" gives the same. Other addresses show host and path.
    if (address.host() == QStringLiteral("github.com") && components.size() > 4 && components[3] == QStringLiteral("pull"))
        return u'#' + components[4];
    return address.host() + path;
}

} // namespace packet_build_session

// Picks the session with the latest agent activity less than 600 seconds old: 599 counts, 600 does
// not. Sessions without a readable time are skipped, and on a tie the earlier one in the list
// stays.
std::optional<PacketBuildSession> activeBuildSession(const std::vector<PacketBuildSession>& sessions, Timestamp now)
{
    std::optional<PacketBuildSession> chosen;
    std::optional<Timestamp> chosenAt;
    for (const PacketBuildSession& session : sessions) {
        const auto at = sessionTime(session.agentActiveAt);
        if (!at || now - *at >= activityWindow)
            continue;
        if (!chosenAt || *at > *chosenAt) {
            chosen = session;
            chosenAt = at;
        }
    }
    return chosen;
}

bool isBuildActive(const std::vector<PacketBuildSession>& sessions, Timestamp now)
{
    return activeBuildSession(sessions, now).has_value();
}

// An active build wins over the last sync. The two cases read different times: agentActiveAt for
// the build, lastActiveAt for the sync.
std::optional<QString> buildStatusLine(const std::vector<PacketBuildSession>& sessions, Timestamp now)
{
    if (const auto active = activeBuildSession(sessions, now)) {
        QString line = packet_build_session::agentName(*active) + QStringLiteral(" is building this");
        if (!active->device.label.isEmpty())
            line += QStringLiteral(" · on ") + active->device.label;
        return line + QStringLiteral(" · ") + relativeAgeText(sessionTime(active->agentActiveAt), now);
    }
    if (sessions.empty())
        return std::nullopt;
    const PacketBuildSession* latest = nullptr;
    std::optional<Timestamp> latestAt;
    for (const PacketBuildSession& session : sessions) {
        const auto at = sessionTime(session.lastActiveAt);
        // The first session is taken even without a readable time, so latest is never null after
        // the loop. Any later one with a time replaces it, and from then on only a newer time
        // does.
        if (!latest || (at && (!latestAt || *at > *latestAt))) {
            latest = &session;
            latestAt = at;
        }
    }
    QString line = QStringLiteral("Last synced");
    if (!latest->device.label.isEmpty())
        line += QStringLiteral(" from ") + latest->device.label;
    return line + QStringLiteral(" · ") + relativeAgeText(latestAt, now);
}

namespace packet_pull_request {

QString stateLabel(const PacketPullRequest& pullRequest)
{
    if (pullRequest.state == QStringLiteral("open"))
        return QStringLiteral("Open");
    if (pullRequest.state == QStringLiteral("draft"))
        return QStringLiteral("Draft");
    if (pullRequest.state == QStringLiteral("merged"))
        return QStringLiteral("Merged");
    if (pullRequest.state == QStringLiteral("closed"))
        return QStringLiteral("Closed");
    return QStringLiteral("Not read yet");
}

QString statusText(const PacketPullRequest& pullRequest, Timestamp now)
{
    // A merged pull request without a readable merge time falls through to the plain "Merged".
    if (pullRequest.state == QStringLiteral("merged")) {
        if (const auto merged = sessionTime(pullRequest.mergedAt))
            return QStringLiteral("Merged ") + relativeAgeText(merged, now);
    }
    return stateLabel(pullRequest);
}

// The confirmed flag changes the words only for agent and session finds; any source not listed
// reads as added by the user.
QString provenance(const PacketPullRequest& pullRequest)
{
    const QString& source = pullRequest.source;
    if (source == QStringLiteral("branch"))
        return QStringLiteral("Found by its branch");
    if (source == QStringLiteral("commit"))
        return QStringLiteral("Found by its commit");
    if (source == QStringLiteral("agent"))
        return pullRequest.confirmed ? QStringLiteral("Suggested by Codex, confirmed") : QStringLiteral("Suggested by Codex");
    if (source == QStringLiteral("session"))
        return pullRequest.confirmed ? QStringLiteral("Reported by a build, confirmed") : QStringLiteral("Reported by a build");
    return QStringLiteral("Added by you");
}

} // namespace packet_pull_request

bool pullRequestsNeedRefresh(const std::vector<PacketPullRequest>& pullRequests, const std::optional<Timestamp>& lastChecked,
                             Timestamp now)
{
    for (const PacketPullRequest& pullRequest : pullRequests) {
        if (pullRequest.state == QStringLiteral("merged"))
            continue;
        // The check time is shared by the whole list, so the first unmerged pull request settles
        // the answer. Never checked means yes; after 299 seconds it is no, at 300 yes. An empty or
        // fully merged list needs no refresh.
        return !lastChecked || now - *lastChecked >= recheckAge;
    }
    return false;
}

// Brings different spellings of a repository address to one form for comparison:
// "git@host:Team/Repo.git" and "host/team/repo/" both become "host/team/repo". Lowering comes
// first so that the prefixes and ".git" match in any case.
QString normalizedRepoIdentity(const QString& identity)
{
    QString text = identity.toLower().trimmed();
    for (const char* prefix : {"https://", "http://", "ssh://", "git@"}) {
        if (text.startsWith(QLatin1String(prefix)))
            text.remove(0, qsizetype(qstrlen(prefix)));
    }
    text.replace(u':', u'/');
    if (text.endsWith(QStringLiteral(".git")))
        text.chop(4);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace keldra
