#pragma once

#include "core/MacSection.h"
#include "core/MacViewHint.h"

#include <QString>

#include <optional>

namespace keldra {

// One entry of the back/forward history. An entry is the visit of one item: two entries are equal
// when they name the same section and item, whatever title, sidebar section, hint or tab they were
// seen with. Entries are not hashed.
class MacNavEntry {
public:
    MacNavEntry(MacSection section, std::optional<QString> itemId, std::optional<QString> title = std::nullopt,
                std::optional<MacSection> destination = std::nullopt, MacViewHint viewHint = MacViewHint::default_,
                std::optional<QString> tabId = std::nullopt);

    MacSection section() const { return section_; }
    // Absent for a section's empty page.
    const std::optional<QString>& itemId() const { return itemId_; }

    // The tab title at the time of the visit.
    std::optional<QString> title;
    // The sidebar section selected at the time.
    std::optional<MacSection> destination;
    MacViewHint viewHint;
    // The tab that showed the item.
    std::optional<QString> tabId;

    bool operator==(const MacNavEntry& other) const
    {
        return section_ == other.section_ && itemId_ == other.itemId_;
    }

private:
    MacSection section_;
    std::optional<QString> itemId_;
};

} // namespace keldra
