#pragma once

#include "work/WorkAsset.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// The live assets of a task that play a part in the work list, newest first. Throws the
// database's errors.
std::vector<WorkAsset> fetchWorkAssets(SQLite::Database& db, const QString& taskId);

// The assets made for each of the given actions, and the others; each list in the order of the
// actions, then as given.
std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>>
groupDocumentsByAction(const std::vector<WorkAsset>& assets, const std::vector<QString>& actionIds);

} // namespace keldra
