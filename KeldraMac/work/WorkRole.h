#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <string_view>

namespace keldra {

// The part an asset kind plays in the work list.
enum class WorkRole { hosted, plan, local };

// The work role of an asset type by the kind table (looked up lower-cased); none for evidence kinds
// and unknown types.
std::optional<WorkRole> workRole(const QString& assetType);

// The id of the kind with a work role whose id is exactly this text, shared by every caller; none
// for any other text.
const QString* workAssetTypeId(QLatin1StringView type);
// Whether a stored type is the id of a kind with a work role, its ASCII capitals folded as SQLite's
// NOCASE folds them.
bool isWorkAssetType(std::string_view type);
// The ids of every kind that has a work role.
const QSet<QString>& workAssetTypeIDs();

} // namespace keldra
