/*
 * Selects an inclusive run of the order, looking up both ends before clearing anything.
 */
#include "notebooks/BlockSelection.h"

#include <algorithm>

namespace keldra {

void BlockSelection::select(const QString& from, const QString& to, const QStringList& order)
{
    const qsizetype start = order.indexOf(from);
    const qsizetype end = order.indexOf(to);
    if (start < 0 || end < 0)
        return;
    selected.clear();
    // Works in both directions: from d to b selects b, c and d.
    for (qsizetype i = std::min(start, end); i <= std::max(start, end); ++i)
        selected.insert(order[i]);
    anchor = from;
}

} // namespace keldra
