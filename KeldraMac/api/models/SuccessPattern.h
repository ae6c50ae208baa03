#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The success patterns the backend drew from the user's own work, their evidence and the feature's
// switch. Decoded strictly: a missing key, a null or a value of another type in a required field,
// or an unknown lifecycle anywhere, fails the whole reply.

enum class SuccessPatternLifecycle { proposed, active, dismissed };

struct SuccessPatternRefresh {
    QString status; // "pending" and "running": the server is still looking
    std::optional<QString> lastRefreshedAt;

    bool operator==(const SuccessPatternRefresh&) const = default;
};

struct SuccessPatternSummary {
    QString id;
    qint64 version = 0;
    SuccessPatternLifecycle lifecycle = SuccessPatternLifecycle::proposed;
    QString statement;
    QString applicability; // empty: no restriction
    bool refined = false;
    bool hasPendingRevision = false;
    qint64 supportingMatters = 0;
    qint64 conflictingMatters = 0;
    bool supported = false;

    bool operator==(const SuccessPatternSummary&) const = default;
};

struct SuccessPatternList {
    qint64 collectionRevision = 0;
    SuccessPatternRefresh refresh;
    std::vector<SuccessPatternSummary> patterns;

    bool operator==(const SuccessPatternList&) const = default;
};

struct SuccessPatternSource {
    QString sourceType;
    QString sourceId;
    std::optional<QString> quote;
    std::optional<QString> speaker;
    std::optional<QString> occurredAt;
    std::optional<qint64> startMs;
    QString availability; // "available", or no longer reachable
    std::optional<QString> label;

    bool operator==(const SuccessPatternSource&) const = default;
};

struct SuccessPatternObservation {
    QString episodeId;
    QString threadId;
    std::optional<QString> threadSubject;
    QString approach;
    QString development;
    QString developmentKind;
    QString stance; // "conflicts": it went differently
    QString interpretation;
    std::vector<SuccessPatternSource> sources;

    bool operator==(const SuccessPatternObservation&) const = default;

    // The stance, thread, episode and the approach's first 40 characters, joined with "|".
    QString id() const;
};

struct SuccessPatternInterpretation {
    QString statement;
    QString applicability;
    std::vector<SuccessPatternObservation> observations;

    bool operator==(const SuccessPatternInterpretation&) const = default;
};

struct SuccessPatternPendingRevision {
    QString statement;
    QString applicability;
    QString reason;
    std::vector<SuccessPatternObservation> observations;

    bool operator==(const SuccessPatternPendingRevision&) const = default;
};

struct SuccessPatternApplication {
    QString id;
    std::optional<QString> threadId;
    QString workKind;
    QString explanation;
    QString reportedBy; // "host": an outside assistant host
    std::optional<QString> host;

    bool operator==(const SuccessPatternApplication&) const = default;

    // The kind of work as the evidence names it.
    QString workLabel() const;
};

struct SuccessPatternDetail {
    SuccessPatternSummary summary; // the ten leading fields
    SuccessPatternInterpretation interpretation;
    std::optional<SuccessPatternPendingRevision> pending;
    std::vector<SuccessPatternApplication> applications;

    bool operator==(const SuccessPatternDetail&) const = default;
};

struct SuccessPatternSettings {
    bool enabled = false;
    qint64 enablementRevision = 0;

    bool operator==(const SuccessPatternSettings&) const = default;
};

// A review the user chose.
struct SuccessPatternReview {
    enum class Kind { refine, keep, dismiss, acceptRevision, rejectRevision };

    Kind kind = Kind::keep;
    QString statement;     // refine only
    QString applicability; // refine only

    static SuccessPatternReview refine(QString statement, QString applicability)
    {
        return {Kind::refine, std::move(statement), std::move(applicability)};
    }

    bool operator==(const SuccessPatternReview& other) const
    {
        return kind == other.kind
            && (kind != Kind::refine || (statement == other.statement && applicability == other.applicability));
    }

    // The request body: "action" and "expectedVersion", and for refine "statement" and
    // "applicability" exactly as given.
    struct Body {
        QString action;
        qint64 expectedVersion = 0;
        std::optional<QString> statement;
        std::optional<QString> applicability;
    };
    Body body(qint64 expectedVersion) const;
};

void from_json(const json::Json& j, SuccessPatternLifecycle& lifecycle);
void from_json(const json::Json& j, SuccessPatternRefresh& refresh);
void from_json(const json::Json& j, SuccessPatternSummary& summary);
void from_json(const json::Json& j, SuccessPatternList& list);
void from_json(const json::Json& j, SuccessPatternSource& source);
void from_json(const json::Json& j, SuccessPatternObservation& observation);
void from_json(const json::Json& j, SuccessPatternInterpretation& interpretation);
void from_json(const json::Json& j, SuccessPatternPendingRevision& pending);
void from_json(const json::Json& j, SuccessPatternApplication& application);
void from_json(const json::Json& j, SuccessPatternDetail& detail);
void from_json(const json::Json& j, SuccessPatternSettings& settings);
void to_json(json::Json& j, const SuccessPatternReview::Body& body);

} // namespace keldra
