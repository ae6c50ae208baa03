#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The part an asset kind plays in the work list.
enum class WorkRole { hosted, plan, local };

// The work role of an asset type by the kind table; none for evidence kinds and unknown types.
std::optional<WorkRole> workRole(const QString& assetType);

} // namespace keldra
