#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// One playable spoken track: a ready part of a digest's audio, or a Thread's ready briefing.
struct DailyDigestTrack {
    QString id;
    QString title;
    std::optional<QString> threadId;
    QUrl url;
    std::optional<QString> renderedAt;

    bool operator==(const DailyDigestTrack&) const = default;
};

// A Thread whose briefing can be played when the digest has no audio of its own.
struct BriefingThread {
    QString id;
    QString name;

    bool operator==(const BriefingThread&) const = default;
};

} // namespace keldra
