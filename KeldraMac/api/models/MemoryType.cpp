/*
 * Maps memory types to their texts and back through one table, which also yields the list of
 * cases. The JSON functions go through the same lookups, and reading adds a fallback for unknown
 * texts.
 */
#include "MemoryType.h"

#include "core/JsonCoder.h"

#include <array>
#include <utility>

namespace keldra {

namespace {

// A new case needs a row here and a larger count. Without the row toRaw gives a null string and
// fromRaw cannot find the case. Row order is also the order of allCases.
constexpr std::array<std::pair<MemoryType, const char*>, 13> memoryTypeRawValues{{
    {MemoryType::textNote, "textNote"},
    {MemoryType::meeting, "meeting"},
    {MemoryType::oneOnOne, "oneOnOne"},
    {MemoryType::standup, "standup"},
    {MemoryType::userInterview, "userInterview"},
    {MemoryType::jobInterview, "jobInterview"},
    {MemoryType::quickCapture, "quickCapture"},
    {MemoryType::interview, "interview"},
    {MemoryType::qaSession, "qaSession"},
    {MemoryType::actionPlan, "actionPlan"},
    {MemoryType::decisionRecord, "decisionRecord"},
    {MemoryType::researchNotes, "researchNotes"},
    {MemoryType::ideaBrainstorm, "ideaBrainstorm"},
}};

} // namespace

namespace memory_type {

const std::vector<MemoryType>& allCases()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<MemoryType> cases = [] {
        std::vector<MemoryType> all;
        for (const auto& entry : memoryTypeRawValues)
            all.push_back(entry.first);
        return all;
    }();
    return cases;
}

QString toRaw(MemoryType type)
{
    for (const auto& [value, raw] : memoryTypeRawValues) {
        if (value == type)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<MemoryType> fromRaw(const QString& raw)
{
    for (const auto& [value, text] : memoryTypeRawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

} // namespace memory_type

void from_json(const json::Json& j, MemoryType& type)
{
    // The fallback loses the text: "podcast" reads as meeting and is later written as "meeting".
    type = memory_type::fromRaw(json::JsonCoder<QString>::decode(j)).value_or(MemoryType::meeting);
}

void to_json(json::Json& j, MemoryType type)
{
    json::JsonCoder<QString>::encode(j, memory_type::toRaw(type));
}

} // namespace keldra
