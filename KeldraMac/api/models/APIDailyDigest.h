#pragma once

#include "api/models/APIDailyDigestSections.h"
#include "api/models/DailyDigestTrack.h"
#include "core/JsonFwd.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// One daily digest, named by the user's local day it covers (YYYY-MM-DD). Timestamps stay the
// server's text. Every member is required; a missing one fails the whole reply.
struct APIDailyDigest {
    struct Audio {
        struct Part {
            QString key;
            QString title;
            std::optional<QString> threadRef;
            QString status;
            std::optional<QString> url;
            std::optional<QString> renderedAt;

            bool operator==(const Part&) const = default;
        };

        // "ready" when the spoken parts can be played.
        QString status;
        std::optional<QString> url;
        std::optional<std::vector<Part>> parts;

        bool operator==(const Audio&) const = default;
    };

    QString id;
    QString localDate;
    QString timeZone;
    qint64 version = 0;
    QString generatedAt;
    QString revisedAt;
    QString summary;
    bool quiet = false;
    APIDailyDigestSections sections;
    Audio audio;
    QString url;

    // The reasons of the owed, waiting and confirm entries, in that order. Any reason present
    // means the day is told as changes since the last digest.
    std::vector<std::optional<QString>> reasons() const;
    bool hasReasons() const;
    // Reasons equal to "changed".
    qint64 changedCount() const;
    // Reasons equal to "nudge3" or "nudge7".
    qint64 quietCount() const;
    // One sentence for the home card: "Three things to do, two Threads waiting on others."
    QString summaryLine() const;
    // One to three words with counts in digits: "4 to do", "3 updated", "Nothing new".
    QString shortLabel() const;
    // The opening paragraphs of the detail screen; never empty.
    QStringList briefParagraphs() const;
    // The paragraphs of a day told as changes; never empty.
    QStringList changeParagraphs() const;

    // The ready parts of a ready audio with an http or https address, in playing order.
    std::vector<DailyDigestTrack> tracks() const;
    // The distinct Threads of the owed entries, in owed order.
    std::vector<BriefingThread> briefingThreads() const;
    // For each Thread reference with changes, the first row that shows it ("owed:0", "stale:2").
    std::map<QString, QString> changeAnchors() const;

    bool operator==(const APIDailyDigest&) const = default;
};

void from_json(const json::Json& j, APIDailyDigest::Audio::Part& part);
void from_json(const json::Json& j, APIDailyDigest::Audio& audio);
void from_json(const json::Json& j, APIDailyDigest& digest);

} // namespace keldra
