// Opening today's digest, or what the digest fallback offers, when home has nothing else to show.

#include "app/AppState.h"

#include "app/AccountState.h"

namespace keldra {

bool AppState::hasDailyDigest() const
{
    return account_->todayDigestDate() || (digestFallback_ && digestFallback_());
}

bool AppState::openDailyDigest()
{
    std::optional<MacTabTarget> target;
    if (account_->todayDigestDate())
        target = MacTabTarget{MacSection::read, QStringLiteral("digest:") + *account_->todayDigestDate(),
                              QStringLiteral("Daily digest"), MacViewHint::default_};
    else if (digestFallback_)
        target = digestFallback_();
    if (!target)
        return false;
    // What is opened now takes the place of the item-less home page in the history.
    if (navHistoryIndex_ >= 0 && navHistoryIndex_ < navHistory_.size()) {
        const MacNavEntry& current = navHistory_[navHistoryIndex_];
        if (current.section() == MacSection::home && !current.itemId()) {
            QList<MacNavEntry> history = navHistory_;
            history.removeAt(navHistoryIndex_);
            const int index = navHistoryIndex_ - 1;
            setNavHistory(std::move(history));
            setNavHistoryIndex(index);
        }
    }
    showInActiveTab(target->section, target->itemId, target->title, target->viewHint);
    return true;
}

} // namespace keldra
