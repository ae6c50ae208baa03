#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// A link to a thread, optionally asking for its spoken briefing to play.
struct ThreadLink {
    QString threadId;
    bool playBriefing = false;

    bool operator==(const ThreadLink&) const = default;

    static std::optional<ThreadLink> fromURL(const QUrl& url, const QString& webDomain);
    static std::optional<ThreadLink> fromURL(const QUrl& url);
};

} // namespace keldra
