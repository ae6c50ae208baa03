/*
 * Builds the pill's label, symbol and menu entries from a list of memories and a category read
 * through a binding. Counts are taken afresh from the held memories for each label and each menu,
 * so setItems only has to swap the list and refresh. A picked entry writes the category first and
 * refreshes afterwards, because the label reads it back through the binding.
 */
#include "memories/views/MacMemoryCategoryMenu.h"

#include "app/ContextPackDefinition.h"
#include "memories/MemoryTypeStyle.h"
#include "ui/MacScopeChoiceLabel.h"

#include <QMenu>

namespace keldra {

namespace {

// A category missing from the counts gives 0, so the chosen one can stay in the menu after its
// last memory has gone.
template <class Counts>
int categoryCount(const Counts& counts, const MemoryCategory& category)
{
    const auto found = counts.find(category);
    return found == counts.end() ? 0 : found->second;
}

// Null has two causes, no type ("All") or a type without a pack; title and symbol test the type
// first to tell them apart.
const ContextPackDefinition* categoryPack(const MemoryCategory& category)
{
    return category.type ? memory_type::contextPack(*category.type) : nullptr;
}

} // namespace

MacMemoryCategoryMenu::MacMemoryCategoryMenu(Binding<MemoryCategory> category, std::vector<MemoryItem> items,
                                             QWidget* parent)
    : MacPillMenu(parent)
    , category_(std::move(category))
    , items_(std::move(items))
{
    setObjectName(QStringLiteral("memory-category"));
    refresh();
}

void MacMemoryCategoryMenu::setItems(std::vector<MemoryItem> items)
{
    items_ = std::move(items);
    refresh();
}

QString MacMemoryCategoryMenu::title(const MemoryCategory& category)
{
    if (!category.type)
        return QStringLiteral("All");
    const ContextPackDefinition* pack = categoryPack(category);
    return pack ? pack->plural : QStringLiteral("Text notes");
}

QString MacMemoryCategoryMenu::symbol(const MemoryCategory& category)
{
    if (!category.type)
        return QStringLiteral("square.2.layers.3d");
    const ContextPackDefinition* pack = categoryPack(category);
    return pack ? pack->symbol : QStringLiteral("note.text");
}

QString MacMemoryCategoryMenu::labelText(const MemoryCategory& category, const std::vector<MemoryItem>& items)
{
    if (!category.type)
        return title(category);
    return title(category) + QStringLiteral(" \u00B7 ")
        + QString::number(categoryCount(MemoryCategory::counts(items), category));
}

void MacMemoryCategoryMenu::buildMenu(QMenu& menu)
{
    const MemoryCategory chosen = category_.get();
    const auto counts = MemoryCategory::counts(items_);
    for (const MemoryCategory& category : MemoryCategory::menuCategories(items_, chosen)) {
        QAction* action = menu.addAction(QString());
        action->setObjectName(category.id());
        MacScopeChoiceLabel(title(category), categoryCount(counts, category), category == chosen, symbol(category), true)
            .apply(*action);
        // The category is captured by copy: the loop's reference ends with the loop, long before
        // the action is triggered.
        connect(action, &QAction::triggered, this, [this, category] {
            category_.set(category);
            refresh();
        });
    }
}

} // namespace keldra
