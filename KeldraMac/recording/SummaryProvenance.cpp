/*
 * Decides whether a memory's summary still matches what is selected for capture now. The
 * provenance travels as the "summaryPack" object of the meeting JSON: to_json and from_json define
 * its shape, summaryProvenance digs it out of the text, and summaryStaleness compares it with the
 * selection, first by type, then by variant and inputs. Pack definitions supply the labels and the
 * variant's default option. Nothing is kept between calls.
 */
#include "recording/SummaryProvenance.h"

#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"
#include "core/JsonCoder.h"
#include "recording/CaptureSelection.h"

#include <nlohmann/json.hpp>

#include <array>

namespace keldra {

namespace {

// The capture type that a summary without provenance is taken to have been written as.
const QString provenanceMeetingPackId = QStringLiteral("meeting-notes");

QString provenancePackLabelOr(const QString& packId, const QString& fallback)
{
    const ContextPackDefinition* pack = ContextPackDefinition::byId(packId);
    return pack ? pack->label : fallback;
}

// The pack id of the memory type captured as packId, or the meeting's when no type is.
QString provenanceTypePackId(const QString& packId)
{
    constexpr std::array types{MemoryType::textNote,       MemoryType::meeting,        MemoryType::oneOnOne,
                               MemoryType::standup,        MemoryType::userInterview,  MemoryType::jobInterview,
                               MemoryType::quickCapture,   MemoryType::interview,      MemoryType::qaSession,
                               MemoryType::actionPlan,     MemoryType::decisionRecord, MemoryType::researchNotes,
                               MemoryType::ideaBrainstorm};
    // A new memory type with its own pack id has to be listed here too, or its summaries would be
    // named as the meeting's.
    for (const MemoryType type : types)
        if (memory_type::contextPackId(type) == packId)
            return packId;
    return memory_type::contextPackId(MemoryType::meeting);
}

// Whether the variant the summary was written for differs from the one selected now.
bool provenanceVariantChanged(const SummaryProvenance& provenance, const CaptureSelection& selection)
{
    const ContextPackDefinition* pack = ContextPackDefinition::byId(provenance.id);
    if (!pack || !pack->variantInput)
        return false;
    for (const ContextPackInput& input : pack->inputs) {
        if (input.key != *pack->variantInput)
            continue;
        const std::optional<QString> current = selection.choiceValue(input);
        // With no variant recorded the input's default stands in, so a summary without one still
        // matches a selection whose choice is that default.
        const std::optional<QString> recorded = provenance.variant ? provenance.variant : input.defaultOption;
        return current != recorded;
    }
    return false;
}

} // namespace

// The variant is the one key read as optional, so a pack without it still decodes. The keys must
// stay the same as in to_json.
void from_json(const json::Json& j, SummaryProvenance& provenance)
{
    provenance.id = json::required<QString>(j, "id");
    provenance.version = json::required<qint64>(j, "version");
    provenance.variant = json::optional<QString>(j, "variant");
    provenance.inputs = json::required<std::map<QString, CaptureInputValue>>(j, "inputs");
}

void to_json(json::Json& j, const SummaryProvenance& provenance)
{
    j = json::Json::object();
    json::put(j, "id", provenance.id);
    json::put(j, "version", provenance.version);
    json::put(j, "variant", provenance.variant);
    json::put(j, "inputs", provenance.inputs);
}

std::optional<SummaryProvenance> summaryProvenance(const std::optional<QString>& meetingJSON)
{
    if (!meetingJSON)
        return std::nullopt;
    try {
        const json::Json meeting = json::parse(meetingJSON->toUtf8());
        if (!meeting.is_object())
            return std::nullopt;
        const auto pack = meeting.find("summaryPack");
        if (pack == meeting.end() || !pack->is_object())
            return std::nullopt;
        return json::JsonCoder<SummaryProvenance>::decode(*pack);
    } catch (const std::exception&) {
        // Text that fails to parse and a pack that fails to decode both end as none, which
        // summaryStaleness reads as a meeting summary.
        return std::nullopt;
    }
}

std::optional<SummaryStaleness> summaryStaleness(const std::optional<SummaryProvenance>& provenance,
                                                 const CaptureSelection& selection)
{
    const QString textNote = QStringLiteral("Text note");
    if (!provenance) {
        if (selection.captureType == provenanceMeetingPackId)
            return std::nullopt;
        return SummaryStaleness::type(provenancePackLabelOr(provenanceMeetingPackId, textNote));
    }
    // A difference in type hides one in variant or inputs: the inputs of two different types are
    // not compared.
    if (provenance->id != selection.captureType)
        return SummaryStaleness::type(provenancePackLabelOr(provenanceTypePackId(provenance->id), textNote));
    // Both sides go through comparableInputs, so "Ann " against "Ann", or a blank value against a
    // missing key, does not make the summary stale.
    if (provenanceVariantChanged(*provenance, selection)
        || comparableInputs(provenance->inputs) != comparableInputs(selection.captureInputs))
        return SummaryStaleness::inputs();
    return std::nullopt;
}

std::map<QString, QString> comparableInputs(const std::map<QString, CaptureInputValue>& inputs)
{
    std::map<QString, QString> comparable;
    for (const auto& [key, value] : inputs) {
        QString text = value.trimmedText();
        if (!text.isEmpty())
            comparable.emplace(key, std::move(text));
    }
    return comparable;
}

} // namespace keldra
