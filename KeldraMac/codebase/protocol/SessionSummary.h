/*
 * Describes a session with two enumerations, their wire texts and a plain record that from_json
 * and to_json convert. ServiceMessage.h builds on it, both for lists of sessions and for the state
 * alone.
 */
#pragma once

#include "codebase/protocol/WireEnum.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One design session as the service reports it.

enum class SessionSummaryPurpose { draft, chat, ask };

// The enumerators and the table are separate lists: a new purpose needs a row here, or fromRaw
// rejects its text.
template <>
struct WireValues<SessionSummaryPurpose> {
    static constexpr const char* name = "SessionSummaryPurpose";
    static constexpr std::array<std::pair<SessionSummaryPurpose, std::string_view>, 3> table{{
        {SessionSummaryPurpose::draft, "draft"},
        {SessionSummaryPurpose::chat, "chat"},
        {SessionSummaryPurpose::ask, "ask"},
    }};
};

enum class SessionSummaryState { preparing, prepared, attached, finishing, ended };

template <>
struct WireValues<SessionSummaryState> {
    static constexpr const char* name = "SessionSummaryState";
    static constexpr std::array<std::pair<SessionSummaryState, std::string_view>, 5> table{{
        {SessionSummaryState::preparing, "preparing"},
        {SessionSummaryState::prepared, "prepared"},
        {SessionSummaryState::attached, "attached"},
        {SessionSummaryState::finishing, "finishing"},
        {SessionSummaryState::ended, "ended"},
    }};
};

// SessionSummary.cpp initialises this by position, so a changed field order has to be repeated
// there.
struct SessionSummary {
    QString designId;
    SessionSummaryPurpose purpose;
    SessionSummaryState state;
    // nullopt is written as null under its key; the key itself is not left out.
    std::optional<QString> workerId;
    std::optional<QString> expiresAt;
    qint64 running;

    bool operator==(const SessionSummary&) const = default;
};
void from_json(const json::Json& j, SessionSummary& value);
void to_json(json::Json& j, const SessionSummary& value);

} // namespace keldra
