/*
 * Filters a tab history in one pass and works out where the current position lands in the shorter
 * list.
 */
#include "app/NavHistoryCleaning.h"

namespace keldra {

CleanedHistory removingHistoryEntries(MacSection section, const QString& itemId, const QList<MacNavEntry>& entries,
                                      int index)
{
    CleanedHistory cleaned;
    std::optional<int> keptAtIndex;
    for (qsizetype position = 0; position < entries.size(); ++position) {
        const MacNavEntry& entry = entries[position];
        const bool removed = entry.section() == section && entry.itemId() == itemId;
        // Compared with the last kept entry: for A, B, A without B, the second A is dropped, and
        // index 1 or 2 becomes 0.
        const bool repeat = !cleaned.entries.isEmpty() && cleaned.entries.last() == entry;
        if (removed || repeat)
            continue;
        cleaned.entries.append(entry);
        if (position <= index)
            keptAtIndex = static_cast<int>(cleaned.entries.size()) - 1;
    }
    // With nothing kept, this gives -1, the index of an empty history.
    cleaned.index = keptAtIndex && index < entries.size() ? *keptAtIndex : static_cast<int>(cleaned.entries.size()) - 1;
    return cleaned;
}

} // namespace keldra
