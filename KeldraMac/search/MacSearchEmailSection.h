#pragma once

#include "search/MacSearchScope.h"
#include "search/MacSearchSection.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

class EmailSearchController;

// The e-mail section of the search list, worked out afresh from the e-mail search's state: results
// with their notices and paging, or the card that says why there are none.
namespace mac_search_email {

// Page sizes the search asks for: a few beside the other kinds, a full page in the emails scope.
constexpr qint64 allScopeLimit = 5;
constexpr qint64 emailsScopeLimit = 20;

// None outside the all and emails scopes, while e-mail search is unavailable, and in the all scope
// for an empty query, an idle search or one that found nothing. `recents` newest first.
std::optional<MacSearchSection> section(const EmailSearchController& search, MacSearchScope scope,
                                        const QString& trimmedQuery, const std::vector<EmailSearchItem>& recents);

} // namespace mac_search_email

} // namespace keldra
