#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// A note, decision, draft, action or outcome that an assistant or the command-line tool posted
// about a Thread's work. "actor", "createdAt" and "hostSource" only feed derived fields.
struct APIThreadWorkUpdate {
    enum class Kind { note, decision, draft, action, outcome };
    enum class Host { claude, chatgpt, codex, cli, other };

    QString id;
    Kind kind = Kind::note;
    bool isOthersMove = false;
    QString text; // trimmed, never empty
    std::optional<QUrl> artifactURL; // only a secure web address without user info
    std::optional<Timestamp> occurredAt;
    Host host = Host::other;
    bool hostIsObserved = false;

    // The heading of a work-update card: "Your update via " and the host's display name.
    QString viaTitle() const;

    bool operator==(const APIThreadWorkUpdate&) const = default;
};

namespace api_thread_work_update_kind {
QString toRaw(APIThreadWorkUpdate::Kind kind);
// Exact match of a case name; any other string is no kind.
std::optional<APIThreadWorkUpdate::Kind> fromRaw(const QString& raw);
} // namespace api_thread_work_update_kind

namespace api_thread_work_update_host {
QString toRaw(APIThreadWorkUpdate::Host host);
// Exact match of a case name; any other string is no host.
std::optional<APIThreadWorkUpdate::Host> fromRaw(const QString& raw);
} // namespace api_thread_work_update_host

void from_json(const json::Json& j, APIThreadWorkUpdate& update);

} // namespace keldra
