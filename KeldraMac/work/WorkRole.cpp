#include "work/WorkRole.h"

#include "documents/AssetKindDefinition.h"

namespace keldra {

std::optional<WorkRole> workRole(const QString& assetType)
{
    const std::optional<AssetKindDefinition> kind = AssetKindDefinition::definition(assetType);
    if (!kind)
        return std::nullopt;
    if (kind->role == QLatin1String("work-hosted"))
        return WorkRole::hosted;
    if (kind->role == QLatin1String("work-plan"))
        return WorkRole::plan;
    if (kind->role == QLatin1String("work-local"))
        return WorkRole::local;
    return std::nullopt;
}

} // namespace keldra
