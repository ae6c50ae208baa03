#pragma once

#include "api/models/WorkspaceItem.h"

namespace keldra::test {

// A workspace with only its id and name set.
WorkspaceItem workspace(const QString& id, const QString& name);

} // namespace keldra::test
