/*
 * Builds workspace values for tests; unassigned fields keep the item's defaults.
 */
#include "WorkspaceItems.h"

namespace keldra::test {

WorkspaceItem workspace(const QString& id, const QString& name)
{
    WorkspaceItem item;
    item.id = id;
    item.name = name;
    return item;
}

} // namespace keldra::test
