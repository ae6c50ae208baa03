/*
 * Maps each placement of a Thread to its fixed wording.
 */
#include "threads/ThreadPlacementLabel.h"

namespace keldra {

QString threadPlacementLabel(ThreadDetailViewModel::Placement placement)
{
    switch (placement) {
    case ThreadDetailViewModel::Placement::action:
        return QStringLiteral("Action owed");
    case ThreadDetailViewModel::Placement::other:
        return QStringLiteral("Unclear");
    case ThreadDetailViewModel::Placement::resolved:
        return QStringLiteral("Resolved");
    case ThreadDetailViewModel::Placement::archived:
        return QStringLiteral("Archived");
    }
    // Reached only by a value outside the four enumerators. Without a default case, compilers can
    // warn when a new placement lacks its wording.
    return {};
}

} // namespace keldra
