/*
 * Reads a stance proposal from JSON, its list going through the option reader, so one bad option
 * fails the whole proposal.
 */
#include "StanceProposal.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, StanceOption& option)
{
    option.label = json::required<QString>(j, "label");
    option.summary = json::required<QString>(j, "summary");
}

void from_json(const json::Json& j, StanceProposal& proposal)
{
    proposal.stances = json::required<std::vector<StanceOption>>(j, "stances");
    proposal.reused = json::required<bool>(j, "reused");
    proposal.documentType = json::required<QString>(j, "documentType");
    // An absent key stays distinct from false.
    proposal.investigation = json::optional<bool>(j, "investigation");
}

} // namespace keldra
