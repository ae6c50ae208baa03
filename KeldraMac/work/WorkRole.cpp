#include "work/WorkRole.h"

#include "api/models/AssetKindDefinition.h"

#include <QHash>

namespace keldra {

namespace {

std::optional<WorkRole> roleOfWord(const QString& word)
{
    if (word == QLatin1String("work-hosted"))
        return WorkRole::hosted;
    if (word == QLatin1String("work-plan"))
        return WorkRole::plan;
    if (word == QLatin1String("work-local"))
        return WorkRole::local;
    return std::nullopt;
}

// Every rebuild of the work list asks for each asset's role: a table by id, built once.
const QHash<QString, WorkRole>& rolesById()
{
    static const QHash<QString, WorkRole> roles = [] {
        QHash<QString, WorkRole> byId;
        for (const AssetKindDefinition& kind : AssetKindDefinition::all()) {
            if (const std::optional<WorkRole> role = roleOfWord(kind.role))
                byId.insert(kind.id, *role);
        }
        return byId;
    }();
    return roles;
}

} // namespace

std::optional<WorkRole> workRole(const QString& assetType)
{
    const QHash<QString, WorkRole>& roles = rolesById();
    auto found = roles.constFind(assetType);
    if (found == roles.constEnd())
        found = roles.constFind(assetType.toLower());
    if (found == roles.constEnd())
        return std::nullopt;
    return *found;
}

const QSet<QString>& workAssetTypeIDs()
{
    static const QSet<QString> ids = [] {
        const QList<QString> keys = rolesById().keys();
        return QSet<QString>(keys.begin(), keys.end());
    }();
    return ids;
}

} // namespace keldra
