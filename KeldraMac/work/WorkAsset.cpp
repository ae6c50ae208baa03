/*
 * Derives what the work list shows and asks about an asset from its stored fields alone: labels
 * come from the kind table with a fallback for unknown kinds, and states from the draft text and
 * packet summary.
 */
#include "work/WorkAsset.h"

#include "api/models/AssetKindDefinition.h"
#include "work/WorkRole.h"

#include <algorithm>

namespace keldra {

QString WorkAsset::displayTitle() const
{
    if (!title.isEmpty())
        return title;
    const std::optional<AssetKindDefinition> kind = AssetKindDefinition::definition(assetType);
    // Only the label is lower-cased, so an untitled asset of an unknown kind reads "Untitled
    // document".
    return QStringLiteral("Untitled ") + (kind ? kind->label : QStringLiteral("Document")).toLower();
}

QString WorkAsset::kindLabel() const
{
    if (workRole(assetType) == WorkRole::plan)
        return QStringLiteral("Plan");
    const std::optional<AssetKindDefinition> kind = AssetKindDefinition::definition(assetType);
    return kind ? kind->label : QStringLiteral("Document");
}

bool WorkAsset::isArchived() const
{
    // Either source is enough, so a packet archived in its summary counts whatever the draft state
    // says.
    return draftState == QLatin1String("archived") || (packetSummary && packetSummary->state == PacketState::archived);
}

bool WorkAsset::isSent() const
{
    return draftState == QLatin1String("sent") || draftState == QLatin1String("sent_edited");
}

bool WorkAsset::isEmail() const
{
    const std::optional<AssetKindDefinition> kind = AssetKindDefinition::definition(assetType);
    return kind && kind->family == AssetKindDefinition::Family::email;
}

void WorkAsset::sortNewestFirst(std::vector<WorkAsset>& assets)
{
    std::sort(assets.begin(), assets.end(), isNewer);
}

bool WorkAsset::isNewer(const WorkAsset& first, const WorkAsset& second)
{
    if (first.updatedAt != second.updatedAt)
        return first.updatedAt > second.updatedAt;
    // The id breaks ties because std::sort may reorder equal elements.
    return first.id > second.id;
}

} // namespace keldra
