/*
 * Gives the search modes their raw words, limits how often a packet's pull requests are refreshed
 * unasked, and reads the tool's JSON answer into Done or Failed. The refresh check remembers its
 * times in a static map with no lock, which is why it belongs to one thread. Parsing never throws:
 * an answer it can't use becomes a Failed with a sentence.
 */
#include "packets/PacketPullRequestSearch.h"

#include "packets/PacketAgentCommands.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace keldra {

namespace packet_pull_request_search {

QString toRaw(PacketPullRequestSearch mode)
{
    switch (mode) {
    case PacketPullRequestSearch::refresh:
        return QStringLiteral("refresh");
    case PacketPullRequestSearch::find:
        return QStringLiteral("find");
    case PacketPullRequestSearch::suggest:
        return QStringLiteral("suggest");
    }
    return {};
}

std::optional<PacketPullRequestSearch> fromRaw(const QString& raw)
{
    // Reverses toRaw by trying the listed modes, so the words are spelled in one place. A new mode
    // has to join both the switch and this list. "Find" gives none, since case counts.
    for (const PacketPullRequestSearch mode :
         {PacketPullRequestSearch::refresh, PacketPullRequestSearch::find, PacketPullRequestSearch::suggest})
        if (toRaw(mode) == raw)
            return mode;
    return std::nullopt;
}

bool shouldRefreshAutomatically(const QString& packetID, const std::vector<PacketPullRequest>& pullRequests,
                                Timestamp now)
{
    static std::map<QString, Timestamp> lastRefresh;
    const auto recorded = lastRefresh.find(packetID);
    const std::optional<Timestamp> last = recorded == lastRefresh.end() ? std::nullopt : std::optional(recorded->second);
    if (!pullRequestsNeedRefresh(pullRequests, last, now))
        return false;
    // Written only when the answer is true, so a refused ask doesn't push the next refresh further
    // away. The time counts from this answer, however the search itself ends.
    lastRefresh[packetID] = now;
    return true;
}

} // namespace packet_pull_request_search

PacketPullRequestSearchOutcome PacketPullRequestSearchOutcome::parse(const QByteArray& output)
{
    const QJsonDocument json = QJsonDocument::fromJson(output);
    if (!json.isObject())
        return failed(QStringLiteral("The command line tool gave no answer"));
    const QJsonObject reply = json.object();
    if (reply.value(QStringLiteral("ok")) == QJsonValue(true)) {
        const QJsonValue sent = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("sent"));
        const double count = sent.toDouble();
        // JSON numbers arrive as doubles: 3 stays 3, while 2.5 truncates to 2, differs, and is
        // reported as 0, as is a missing count.
        const bool whole = sent.isDouble() && count == double(qint64(count));
        return {Done{whole ? qint64(count) : 0}};
    }
    const QJsonValue message = reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    return failed(message.isString() ? message.toString() : QStringLiteral("The search failed"));
}

} // namespace keldra
