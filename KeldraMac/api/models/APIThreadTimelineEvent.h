#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One event of a Thread's sources (a transcript, an e-mail) with short excerpts. The time stays
// the server's text.
struct APIThreadTimelineEvent {
    // Decoded strictly: a missing "unitId" or a mistyped value fails the excerpt.
    struct Excerpt {
        QString unitId;
        std::optional<QString> text;
        bool operator==(const Excerpt&) const = default;
    };

    QString eventId;
    QString sourceType;
    std::optional<QString> occurredAt;
    QString title;
    std::vector<Excerpt> excerpts;

    bool operator==(const APIThreadTimelineEvent&) const = default;
};

void from_json(const json::Json& j, APIThreadTimelineEvent::Excerpt& excerpt);
void from_json(const json::Json& j, APIThreadTimelineEvent& event);

} // namespace keldra
