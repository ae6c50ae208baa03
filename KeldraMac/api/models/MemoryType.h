#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The kind of a memory; its raw value is the case name.
enum class MemoryType {
    textNote,
    meeting,
    oneOnOne,
    standup,
    userInterview,
    jobInterview,
    quickCapture,
    interview,
    qaSession,
    actionPlan,
    decisionRecord,
    researchNotes,
    ideaBrainstorm,
};

namespace memory_type {
// Every case, in declaration order.
const std::vector<MemoryType>& allCases();
QString toRaw(MemoryType type);
// Exact, case-sensitive match of a case name.
std::optional<MemoryType> fromRaw(const QString& raw);
} // namespace memory_type

// A string that names no case reads as a meeting; a value that is not a string fails.
void from_json(const json::Json& j, MemoryType& type);
void to_json(json::Json& j, MemoryType type);

} // namespace keldra
