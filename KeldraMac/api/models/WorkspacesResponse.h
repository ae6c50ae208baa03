#pragma once

#include "WorkspaceItem.h"

#include <vector>

namespace keldra {

// The user's workspaces. Never fails on its entries: a bad one is skipped with a report.
struct WorkspacesResponse {
    std::vector<WorkspaceItem> items;
};

void from_json(const json::Json& j, WorkspacesResponse& response);

} // namespace keldra
