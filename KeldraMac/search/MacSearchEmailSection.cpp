/*
 * Turns the state of an email search into the one section of rows shown for it, or into none.
 * section() settles whether the scope, the query and the search's status call for a section, and
 * whether recently opened emails take its place; statusRows() then picks the rows for the status,
 * handing results, empty results and failures to helpers of their own. The controller is only
 * read, and nothing is kept between calls, so the rows have to be built again whenever its state
 * changes.
 */
#include "search/MacSearchEmailSection.h"

#include "search/EmailSearchController.h"

#include <set>

namespace keldra::mac_search_email {

namespace {

using Action = MacSearchAction::Kind;
using StatusKind = EmailSearchController::Status::Kind;

const QString gmailStillWorks = QStringLiteral("Gmail search still works on your whole mailbox.");

MacSearchRow card(QString key, QString icon, QString title, std::optional<QString> detail)
{
    return {MacSearchInfo{std::move(key), std::move(icon), std::move(title), std::move(detail), false}};
}

MacSearchRow notice(QString key, QString icon, QString title)
{
    return {MacSearchInfo{std::move(key), std::move(icon), std::move(title), std::nullopt, true}};
}

MacSearchRow action(Action kind)
{
    return {MacSearchAction::of(kind)};
}

// Asks for the mode that goes with this query, while resultRows() and noMatchRows() go by
// executedMode().
bool usesGmail(const EmailSearchController& search, const QString& q)
{
    return search.mode(q) == EmailSearchMode::gmail;
}

std::vector<MacSearchRow> resultRows(const EmailSearchController& search, bool includeSeeAll)
{
    std::vector<MacSearchRow> rows;
    const bool showAccount = search.knownAccounts().size() >= 2;
    for (const EmailSearchItem& item : search.items())
        rows.push_back({MacSearchEmailRow{item, showAccount}});
    // The account id in the key keeps the notices of two failing accounts apart.
    for (const EmailAccountState& account : search.unavailableAccounts()) {
        rows.push_back(notice(QStringLiteral("problem:") + account.accountId, QStringLiteral("exclamationmark.circle"),
                              QStringLiteral("Couldn't search ") + account.accountEmail + QLatin1Char('.')));
        // Reconnecting goes before retrying, and at most one of them is offered. An absent
        // reconnect counts as false, while only a retryable equal to false withholds the retry,
        // leaving the notice by itself.
        if (account.reconnect.value_or(false))
            rows.push_back(action(Action::reconnectGmail));
        else if (account.retryable != false)
            rows.push_back(action(Action::tryAgainEmails));
    }
    const auto& semantic = search.semantic();
    // The semantic state may be absent, so it is tested before it is read. Results of a Gmail
    // search never get this notice.
    if (search.executedMode() == EmailSearchMode::meaning && semantic
        && (semantic->state == QLatin1String("unavailable") || semantic->state == QLatin1String("no_index")))
        rows.push_back(notice(QStringLiteral("meaning-limited"), QStringLiteral("exclamationmark.circle"),
                              QStringLiteral("Meaning results are limited right now.")));
    if (const auto coverage = search.coverageText())
        rows.push_back(notice(QStringLiteral("coverage"), QStringLiteral("info.circle"), *coverage));
    // Exactly one of these endings closes the list, and their order matters: loading hides an
    // earlier failure, and a failure hides the cursor, so a page that failed offers a retry and
    // not "show more". Under the all scope the see-all row replaces paging altogether.
    if (includeSeeAll) {
        rows.push_back(action(Action::seeAllEmails));
    } else if (search.isLoadingMore()) {
        rows.push_back({MacSearchLoadingRow{QStringLiteral("Loading more…")}});
    } else if (const auto& failure = search.loadMoreFailure()) {
        rows.push_back(notice(QStringLiteral("more-failed"), QStringLiteral("exclamationmark.circle"), failure->message()));
        rows.push_back(action(Action::tryAgainMoreEmails));
    } else if (search.nextCursor()) {
        rows.push_back(action(Action::showMoreEmails));
    } else {
        rows.push_back(notice(QStringLiteral("everything"), QStringLiteral("checkmark.circle"),
                              QStringLiteral("That's everything this search found.")));
    }
    return rows;
}

std::vector<MacSearchRow> noMatchRows(const EmailSearchController& search, const QString& q)
{
    std::vector<MacSearchRow> rows;
    // Each mode offers the other as the way on, but meaning search only when the capabilities are
    // present and include it; Gmail search is offered without such a test.
    if (search.executedMode() != EmailSearchMode::meaning) {
        const bool someUnavailable = !search.unavailableAccounts().empty();
        rows.push_back(card(QStringLiteral("no-match"), QStringLiteral("magnifyingglass"),
                            QStringLiteral("No emails matched “") + q + QStringLiteral("” in Gmail search"),
                            someUnavailable ? QStringLiteral("Some accounts couldn't be searched.")
                                            : QStringLiteral("Try other words, or ask Keldra to look around for you.")));
        if (search.capabilities() && search.capabilities()->semantic)
            rows.push_back(action(Action::tryMeaningSearch));
    } else {
        rows.push_back(card(QStringLiteral("no-match-meaning"), QStringLiteral("magnifyingglass"),
                            QStringLiteral("No indexed emails matched “") + q + QStringLiteral("”"), search.coverageText()));
        rows.push_back(action(Action::searchGmailInstead));
    }
    // Both modes end with this row, which carries the query along.
    rows.push_back({MacSearchAction::askKeldra(q)});
    return rows;
}

std::vector<MacSearchRow> failureRows(const EmailFailure& failure)
{
    switch (failure.kind()) {
    case EmailFailure::Kind::unauthorized:
        return {card(QStringLiteral("signed-out"), QStringLiteral("person.crop.circle.badge.exclamationmark"),
                     QStringLiteral("You're signed out"), failure.message())};
    case EmailFailure::Kind::noAccounts:
        return {card(QStringLiteral("no-accounts"), QStringLiteral("envelope.badge"),
                     QStringLiteral("No Gmail account connected"), failure.message()),
                action(Action::connectGmail)};
    case EmailFailure::Kind::meaningUnavailable:
        return {card(QStringLiteral("meaning-off"), QStringLiteral("sparkle.magnifyingglass"),
                     QStringLiteral("Meaning search isn't available yet"), gmailStillWorks),
                action(Action::searchGmailInstead)};
    // Every other failure gets the general card with its own message. A retry follows only for a
    // network failure whose flag is set; otherwise the card stands alone.
    default: {
        std::vector<MacSearchRow> rows{card(QStringLiteral("email-failed"), QStringLiteral("exclamationmark.triangle"),
                                            QStringLiteral("Couldn't search email"), failure.message())};
        if (failure.kind() == EmailFailure::Kind::network && failure.flag())
            rows.push_back(action(Action::tryAgainEmails));
        return rows;
    }
    }
}

MacSearchRow hint(bool gmail)
{
    return gmail ? card(QStringLiteral("email-hint"), QStringLiteral("magnifyingglass"),
                        QStringLiteral("Search your connected Gmail"),
                        QStringLiteral("Use Gmail operators such as from:ann or has:attachment for exact matches."))
                 : card(QStringLiteral("email-hint"), QStringLiteral("magnifyingglass"),
                        QStringLiteral("Describe the email you're looking for"),
                        QStringLiteral("Searches by meaning. Use Gmail operators such as from:ann or has:attachment "
                                       "for exact matches."));
}

std::vector<MacSearchRow> statusRows(const EmailSearchController& search, MacSearchScope scope, const QString& q)
{
    // Taken once, so that the kind and the failure read below belong to the same status.
    const EmailSearchController::Status status = search.status();
    const bool gmail = usesGmail(search, q);
    switch (status.kind) {
    case StatusKind::results:
        return resultRows(search, scope == MacSearchScope::all);
    case StatusKind::noResults:
        return noMatchRows(search, q);
    case StatusKind::meaningUnavailable:
        return {card(QStringLiteral("meaning-unavailable"), QStringLiteral("sparkle.magnifyingglass"),
                     QStringLiteral("Meaning search isn't available right now"), gmailStillWorks),
                action(Action::searchGmailInstead)};
    case StatusKind::notIndexed:
        return {card(QStringLiteral("no-index"), QStringLiteral("tray"),
                     QStringLiteral("No email is indexed for meaning search yet"), gmailStillWorks),
                action(Action::searchGmailInstead)};
    case StatusKind::accountsUnavailable: {
        // One answer picks both the sentence and the action, so that they cannot disagree.
        const bool reconnect = search.needsReconnect();
        return {card(QStringLiteral("accounts-unavailable"), QStringLiteral("exclamationmark.triangle"),
                     QStringLiteral("Couldn't search your Gmail"),
                     reconnect ? QStringLiteral("Reconnect your Gmail account to search it.")
                               : QStringLiteral("Gmail didn't answer. Try again in a moment.")),
                action(reconnect ? Action::reconnectGmail : Action::tryAgainEmails)};
    }
    case StatusKind::searching:
        return {{MacSearchLoadingRow{gmail ? QStringLiteral("Searching Gmail…") : QStringLiteral("Searching by meaning…")}}};
    case StatusKind::idle:
        return {hint(gmail)};
    case StatusKind::failed:
        // Relies on a failed status carrying its failure, which is read here without a test.
        return failureRows(*status.failure);
    }
    // The switch has no default: a status kind without a case comes here and gives a section with
    // a heading and no rows.
    return {};
}

} // namespace

std::optional<MacSearchSection> section(const EmailSearchController& search, MacSearchScope scope,
                                        const QString& trimmedQuery, const std::vector<EmailSearchItem>& recents)
{
    // Availability has to be true outright; anything else gives no section, whatever the query.
    if ((scope != MacSearchScope::all && scope != MacSearchScope::emails) || search.isAvailable() != true)
        return std::nullopt;
    // Without recent emails this falls through, and an idle search then shows its hint instead.
    if (scope == MacSearchScope::emails && trimmedQuery.isEmpty() && !recents.empty()) {
        // The set counts distinct accounts: three emails from one address give 1 and leave the
        // account off, and a fourth from another address gives 2 and turns it on for every row.
        // The recents decide this, not the search's known accounts as in resultRows().
        std::set<QString> addresses;
        for (const EmailSearchItem& item : recents)
            addresses.insert(item.accountEmail);
        MacSearchSection recent{QStringLiteral("emails-recent"), QStringLiteral("Recently opened"),
                                QStringLiteral("clock"), std::nullopt, {}};
        for (const EmailSearchItem& item : recents)
            recent.rows.push_back({MacSearchEmailRow{item, addresses.size() > 1}});
        return recent;
    }
    const StatusKind kind = search.status().kind;
    // Under the all scope, a search that has not begun or found nothing takes no room. The hint
    // and the no-match rows therefore appear only in the emails scope, while a running or failed
    // search still shows in both.
    if (scope == MacSearchScope::all && (trimmedQuery.isEmpty() || kind == StatusKind::idle || kind == StatusKind::noResults))
        return std::nullopt;
    std::optional<QString> detail;
    if (kind != StatusKind::idle)
        detail = usesGmail(search, trimmedQuery) ? QStringLiteral("Gmail search") : QStringLiteral("Meaning search");
    return MacSearchSection{QStringLiteral("emails"), QStringLiteral("Emails"), QStringLiteral("mail.stack"), detail,
                            statusRows(search, scope, trimmedQuery)};
}

} // namespace keldra::mac_search_email
