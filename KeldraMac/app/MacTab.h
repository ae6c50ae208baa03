#pragma once

#include "core/MacSection.h"
#include "core/MacViewHint.h"

#include <QString>

#include <optional>

namespace keldra {

// One tab of the main window.
struct MacTab {
    // The id of the tab that exists at start and after a reset.
    static inline const QString defaultId = QStringLiteral("default-home");

    // "default-home" or a new upper-case UUID made when the tab opens.
    QString id;
    MacSection section = MacSection::home;
    // Absent for a section's empty page.
    std::optional<QString> itemId;
    QString title;
    MacViewHint viewHint = MacViewHint::default_;
    // A first chat message the tab's chat sends once; cleared whenever the tab is retargeted.
    std::optional<QString> initialMessage;

    // The tab that exists at start and after a reset: the home page, "Conversations".
    static MacTab makeDefault();

    // Documents and tasks count as tabs of the work section when the sidebar switches sections.
    bool isWorkItem() const { return section == MacSection::write || section == MacSection::tasks; }

    bool operator==(const MacTab&) const = default;
};

size_t qHash(const MacTab& tab, size_t seed = 0) noexcept;

} // namespace keldra
