/*
 * Defines the reasons a stop command can give and their wire text, which ServiceCommandStop uses
 * when it is converted.
 */
#pragma once

#include "codebase/protocol/WireEnum.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// Why the codebase service is asked to stop.

enum class ServiceCommandStopReason { user, quit, signOut, accountChange, update, parentLost };

template <>
struct WireValues<ServiceCommandStopReason> {
    static constexpr const char* name = "ServiceCommandStopReason";
    // Each enumerator needs its row, and the size must match the rows: parentLost, the sixth, is
    // written "parent_lost".
    static constexpr std::array<std::pair<ServiceCommandStopReason, std::string_view>, 6> table{{
        {ServiceCommandStopReason::user, "user"},
        {ServiceCommandStopReason::quit, "quit"},
        {ServiceCommandStopReason::signOut, "sign_out"},
        {ServiceCommandStopReason::accountChange, "account_change"},
        {ServiceCommandStopReason::update, "update"},
        {ServiceCommandStopReason::parentLost, "parent_lost"},
    }};
};

} // namespace keldra
