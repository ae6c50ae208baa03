/*
 * Ties each memory type to the id of a context pack and uses that one table for both directions.
 * The reverse lookups walk allCases() and compare ids, so changing a string here also changes
 * which capture types and packs are recognised.
 */
#include "app/MemoryTypeContextPack.h"

#include "app/ContextPackDefinition.h"

namespace keldra::memory_type {

QString contextPackId(MemoryType type)
{
    switch (type) {
    case MemoryType::textNote:
        return QStringLiteral("text-note");
    case MemoryType::meeting:
        return QStringLiteral("meeting-notes");
    case MemoryType::oneOnOne:
        return QStringLiteral("1-1-notes");
    case MemoryType::standup:
        return QStringLiteral("standup");
    case MemoryType::userInterview:
        return QStringLiteral("user-interview");
    case MemoryType::jobInterview:
        return QStringLiteral("job-interview");
    case MemoryType::quickCapture:
        return QStringLiteral("quick-capture");
    case MemoryType::interview:
        return QStringLiteral("interview-notes");
    case MemoryType::qaSession:
        return QStringLiteral("qa-session");
    case MemoryType::actionPlan:
        return QStringLiteral("action-plan");
    case MemoryType::decisionRecord:
        return QStringLiteral("decision-record");
    case MemoryType::researchNotes:
        return QStringLiteral("research-notes");
    case MemoryType::ideaBrainstorm:
        return QStringLiteral("idea-brainstorm");
    }
    // An empty id is returned for a type that no case names.
    return {};
}

MemoryType fromCaptureType(const std::optional<QString>& captureType)
{
    if (!captureType)
        return MemoryType::meeting;
    // The comparison is case-sensitive: "standup" gives the standup type, while "Standup" matches
    // nothing and ends as a meeting.
    for (const MemoryType type : allCases()) {
        if (contextPackId(type) == *captureType)
            return type;
    }
    return MemoryType::meeting;
}

// The offered recording packs in catalogue order, each as the type captured with it.
const std::vector<MemoryType>& captureContextPacks()
{
    // Built on the first call and kept for the rest of the run, so packs offered later do not
    // appear. The reference returned below stays valid for the same reason.
    static const std::vector<MemoryType> types = [] {
        std::vector<MemoryType> offered;
        // The outer loop runs over the packs, which gives the result their order rather than that
        // of allCases(). A pack whose id matches no type is left out.
        for (const ContextPackDefinition* pack : ContextPackDefinition::offeredRecordingPacks()) {
            for (const MemoryType type : allCases()) {
                if (contextPackId(type) == pack->id) {
                    offered.push_back(type);
                    // One pack yields at most one type, the first that matches.
                    break;
                }
            }
        }
        return offered;
    }();
    return types;
}

} // namespace keldra::memory_type
