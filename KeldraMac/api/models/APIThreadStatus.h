#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace keldra {

// The backend's current judgement of where a Thread stands. Only ever decoded; a status that exists
// always has a non-empty headline and explanation.
struct APIThreadStatus {
    // The state, kept with the wire string it came from so that an unlisted state survives as sent.
    class State {
    public:
        enum class Kind { readyForUser, waiting, unfolding, resolved, unclear, unknown };

        // Exact, case-sensitive match; any other string is `unknown` carrying that string.
        static State fromRaw(const QString& raw);

        Kind kind() const { return kind_; }
        QString rawValue() const { return raw_; }
        bool operator==(const State&) const = default;

    private:
        State(Kind kind, QString raw) : kind_(kind), raw_(std::move(raw)) {}
        Kind kind_;
        QString raw_;
    };

    enum class Actor { user, other, externalEvent };

    struct NextStep {
        QString text; // trimmed, never empty
        Actor actor;
        bool operator==(const NextStep&) const = default;
    };

    struct EvidenceRef {
        QString unitId; // never empty
        QString sourceId;
        QStringList nodeIds;
        bool operator==(const EvidenceRef&) const = default;
    };

    // Wire forms, read strictly; used only while decoding.
    struct RawNextStep {
        std::optional<QString> text;
        std::optional<QString> actor;
    };

    struct RawEvidence {
        std::optional<QString> unitId;
        std::optional<QString> sourceId;
        std::optional<std::vector<QString>> nodeIds;
    };

    State state = State::fromRaw(QString());
    QString headline;
    QString explanation;
    std::optional<NextStep> likelyNextStep;
    std::vector<EvidenceRef> evidence;
    std::optional<Timestamp> asOf;
    bool dismissed = false;

    bool operator==(const APIThreadStatus&) const = default;
};

namespace api_thread_status_actor {
QString toRaw(APIThreadStatus::Actor actor);
// Exact match of "user", "other", "external_event"; any other string is no actor.
std::optional<APIThreadStatus::Actor> fromRaw(const QString& raw);
} // namespace api_thread_status_actor

void from_json(const json::Json& j, APIThreadStatus& status);
void from_json(const json::Json& j, APIThreadStatus::RawNextStep& step);
void from_json(const json::Json& j, APIThreadStatus::RawEvidence& evidence);

} // namespace keldra
