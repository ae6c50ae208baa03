#pragma once

#include "app/MacNavEntry.h"

#include <QList>

namespace keldra {

// A history with its current position.
struct CleanedHistory {
    QList<MacNavEntry> entries;
    int index = -1;
};

// The history without the visits of one item, and without the repeats that dropping them would put
// side by side. The position stays on the last kept entry at or before it, else moves to the end.
CleanedHistory removingHistoryEntries(MacSection section, const QString& itemId, const QList<MacNavEntry>& entries,
                                      int index);

} // namespace keldra
