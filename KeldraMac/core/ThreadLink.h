#pragma once

#include "core/WrittenURL.h"

#include <QString>

#include <optional>

namespace keldra {

// A link to a thread, optionally asking for its spoken briefing to play. The id is percent-decoded
// and may hold any character, "/" included: it is only ever put in a path through the API client's
// segment encoder.
struct ThreadLink {
    QString threadId;
    bool playBriefing = false;

    bool operator==(const ThreadLink&) const = default;

    static std::optional<ThreadLink> fromURL(const WrittenURL& url, const QString& webDomain);
    static std::optional<ThreadLink> fromURL(const WrittenURL& url);
};

} // namespace keldra
