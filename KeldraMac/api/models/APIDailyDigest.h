#pragma once

#include "api/models/APIDailyDigestSections.h"
#include "core/JsonFwd.h"

#include <QString>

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

    bool operator==(const APIDailyDigest&) const = default;
};

void from_json(const json::Json& j, APIDailyDigest::Audio::Part& part);
void from_json(const json::Json& j, APIDailyDigest::Audio& audio);
void from_json(const json::Json& j, APIDailyDigest& digest);

} // namespace keldra
