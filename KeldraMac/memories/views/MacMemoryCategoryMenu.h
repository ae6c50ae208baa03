#pragma once

#include "api/models/MemoryItem.h"
#include "memories/MemoryCategory.h"
#include "ui/Binding.h"
#include "ui/MacPillMenu.h"

#include <vector>

namespace keldra {

// The pill in the memories list's filter row that shows the chosen category ("All", or the
// type's title with its count) and whose menu offers "All" and the types with a context pack
// found among the memories, plus the chosen one, each with its count. The category belongs to the tab and the
// memories to the list; both come in from the owner, and picking an entry is the only write.
class MacMemoryCategoryMenu : public MacPillMenu {
    Q_OBJECT

public:
    MacMemoryCategoryMenu(Binding<MemoryCategory> category, std::vector<MemoryItem> items, QWidget* parent = nullptr);

    // The memories to count, all of them; also re-reads the category.
    void setItems(std::vector<MemoryItem> items);
    // Re-reads the category after the owner changed it.
    void reload() { refresh(); }

    // "All" and "square.2.layers.3d"; a type's context pack's plural and symbol; "Text notes" and
    // "note.text" for a type without a pack.
    static QString title(const MemoryCategory& category);
    static QString symbol(const MemoryCategory& category);
    // "All", or the type's title, " · " and its count: "Meetings · 3".
    static QString labelText(const MemoryCategory& category, const std::vector<MemoryItem>& items);

    QString labelText() const override { return labelText(category_.get(), items_); }
    void buildMenu(QMenu& menu) override;

private:
    Binding<MemoryCategory> category_;
    std::vector<MemoryItem> items_;
};

} // namespace keldra
