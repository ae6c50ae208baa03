#pragma once

#include <QString>

#include <optional>

namespace keldra {

// A change to a packet's pull-request links; the raw value is the request's "action".
enum class PacketPullRequestAction { confirm, remove, add };

namespace packet_pull_request_action {
QString toRaw(PacketPullRequestAction action);
std::optional<PacketPullRequestAction> fromRaw(const QString& raw);
} // namespace packet_pull_request_action

} // namespace keldra
