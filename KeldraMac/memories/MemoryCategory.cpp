/*
 * Filters, counts and offers memory categories. available() walks a fixed order of types and keeps
 * those that occur or are selected, and menuCategories() narrows its result to types whose context
 * pack is found. The hash at the end serves the map that counts() returns, so it must agree with
 * the type's equality.
 */
#include "memories/MemoryCategory.h"

#include "api/models/MemoryItem.h"
#include "app/ContextPackDefinition.h"
#include "app/MemoryTypeContextPack.h"

#include <QHash>

#include <algorithm>
#include <set>

namespace keldra {

namespace {

// Text notes, then the recording packs' types in catalogue order, offered or not; built once.
const std::vector<MemoryType>& memoryCategoryTypeOrder()
{
    static const std::vector<MemoryType> order = [] {
        std::vector<MemoryType> types{MemoryType::textNote};
        for (const ContextPackDefinition& pack : ContextPackDefinition::catalogue()) {
            if (pack.family != ContextPackFamily::recording)
                continue;
            for (const MemoryType type : memory_type::allCases()) {
                // Text notes already stand first; the search keeps them, or another listed type,
                // from being added twice.
                if (memory_type::contextPackId(type) == pack.id && std::find(types.begin(), types.end(), type) == types.end())
                    types.push_back(type);
            }
        }
        return types;
    }();
    return order;
}

} // namespace

QString MemoryCategory::id() const
{
    return type ? memory_type::toRaw(*type) : QStringLiteral("all");
}

std::vector<MemoryItem> MemoryCategory::filter(const std::vector<MemoryItem>& items) const
{
    if (!type)
        return items;
    std::vector<MemoryItem> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), [&](const MemoryItem& item) { return item.type == *type; });
    return kept;
}

std::unordered_map<MemoryCategory, qint64> MemoryCategory::counts(const std::vector<MemoryItem>& items)
{
    // "All" is entered up front, so an empty list still gives one entry, with 0.
    std::unordered_map<MemoryCategory, qint64> counted{{all(), static_cast<qint64>(items.size())}};
    // Two items of one type and one of another give 3 for "All", then 2 and 1.
    for (const MemoryItem& item : items)
        ++counted[ofType(item.type)];
    return counted;
}

std::vector<MemoryCategory> MemoryCategory::available(const std::vector<MemoryItem>& items, const MemoryCategory& selected)
{
    std::set<MemoryType> present;
    for (const MemoryItem& item : items)
        present.insert(item.type);
    std::vector<MemoryCategory> offered{all()};
    for (const MemoryType type : memoryCategoryTypeOrder()) {
        // A selected type stays on offer when its last memory goes. A type outside the fixed order
        // is not offered, even if it occurs.
        if (present.contains(type) || selected.type == type)
            offered.push_back(ofType(type));
    }
    return offered;
}

std::vector<MemoryCategory> MemoryCategory::menuCategories(const std::vector<MemoryItem>& items,
                                                           const MemoryCategory& selected)
{
    std::vector<MemoryCategory> entries = available(items, selected);
    // "All" has no type and is therefore kept.
    std::erase_if(entries, [](const MemoryCategory& category) {
        return category.type && !ContextPackDefinition::byId(memory_type::contextPackId(*category.type));
    });
    return entries;
}

} // namespace keldra

std::size_t std::hash<keldra::MemoryCategory>::operator()(const keldra::MemoryCategory& category) const noexcept
{
    // Equal categories hash alike because the raw value follows from the type; the leading 1 sets
    // a typed category's input apart from that of "All".
    if (!category.type)
        return qHash(0);
    return qHashMulti(0, 1, keldra::memory_type::toRaw(*category.type));
}
