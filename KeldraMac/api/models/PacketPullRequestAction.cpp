/*
 * Maps the pull-request actions to their raw texts and back, with toRaw as the one table behind
 * both directions.
 */
#include "api/models/PacketPullRequestAction.h"

namespace keldra::packet_pull_request_action {

QString toRaw(PacketPullRequestAction action)
{
    switch (action) {
    case PacketPullRequestAction::confirm: return QStringLiteral("confirm");
    case PacketPullRequestAction::remove: return QStringLiteral("remove");
    case PacketPullRequestAction::add: return QStringLiteral("add");
    }
    return {};
}

std::optional<PacketPullRequestAction> fromRaw(const QString& raw)
{
    // A new action must join this list as well as toRaw, or its text will not read back; the match
    // is exact, so "Confirm" gives none.
    for (const PacketPullRequestAction action :
         {PacketPullRequestAction::confirm, PacketPullRequestAction::remove, PacketPullRequestAction::add})
        if (toRaw(action) == raw)
            return action;
    return std::nullopt;
}

} // namespace keldra::packet_pull_request_action
