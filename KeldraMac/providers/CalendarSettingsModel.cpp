/*
 * Holds the calendar settings a view shows and changes them through coroutines that call the
 * backend. A request notes account_, awaits its reply with any failure kept aside as an
 * exception_ptr, gives up if account_ has moved on, and then applies the reply or shows a message.
 * Calendar choices and the two switches change at once and are put back on failure, while a
 * disconnect waits for the backend. reset() raises account_, so replies to requests made before it
 * are dropped.
 */
#include "providers/CalendarSettingsModel.h"

#include "api/catalog/CalendarEndpoints.h"
#include "api/catalog/SettingsEndpoints.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"

namespace keldra {

namespace {

const char loadFailure[] = "Couldn't load your calendars. Try again.";
const char changeFailure[] = "Couldn't change that. Try again.";
const char backfillFailure[] = "Couldn't start linking past recordings. Try again.";
const char disconnectFailure[] = "The account could not be disconnected. Try again.";

// Works on its own copy of the list, so the caller's accounts stay as they were and can still be
// compared with the result. Ids that match nothing return the list unchanged.
std::vector<CalendarAccountChoices> withCalendarSwitched(std::vector<CalendarAccountChoices> accounts,
                                                         const QString& providerId, const QString& calendarId,
                                                         bool enabled)
{
    for (CalendarAccountChoices& account : accounts) {
        // The calendar id is matched only within this provider's account, so an equal id under
        // another account keeps its state.
        if (account.providerId != providerId)
            continue;
        for (CalendarChoice& calendar : account.calendars) {
            if (calendar.calendarId == calendarId) {
                calendar.enabled = enabled;
                // Marked as chosen for switching off as well as on, since either one is a decision
                // by the user.
                calendar.chosen = true;
            }
        }
    }
    return accounts;
}

} // namespace

// Like the setters after it, signals only when storeIfChanged reports a change, so storing an
// equal value does not make listeners redraw.
void CalendarSettingsModel::setAccounts(std::vector<CalendarAccountChoices> accounts)
{
    if (storeIfChanged(accounts_, std::move(accounts)))
        emit accountsChanged();
}

void CalendarSettingsModel::setAutoLink(bool autoLink)
{
    if (storeIfChanged(autoLink_, autoLink))
        emit autoLinkChanged();
}

void CalendarSettingsModel::setOtherEvents(bool otherEvents)
{
    if (storeIfChanged(otherEvents_, otherEvents))
        emit otherEventsChanged();
}

void CalendarSettingsModel::setIsLoaded(bool loaded)
{
    if (storeIfChanged(isLoaded_, loaded))
        emit isLoadedChanged();
}

void CalendarSettingsModel::setErrorMessage(std::optional<QString> message)
{
    if (storeIfChanged(errorMessage_, std::move(message)))
        emit errorMessageChanged();
}

void CalendarSettingsModel::setIsBackfilling(bool backfilling)
{
    if (storeIfChanged(isBackfilling_, backfilling))
        emit isBackfillingChanged();
}

void CalendarSettingsModel::setBackfillNote(std::optional<QString> note)
{
    if (storeIfChanged(backfillNote_, std::move(note)))
        emit backfillNoteChanged();
}

void CalendarSettingsModel::setIsConnecting(bool connecting)
{
    if (storeIfChanged(isConnecting_, connecting))
        emit isConnectingChanged();
}

void CalendarSettingsModel::setConnectError(std::optional<QString> error)
{
    if (storeIfChanged(connectError_, std::move(error)))
        emit connectErrorChanged();
}

// Returns the number the caller passes back to showConnect() with its reports. Each start raises
// it: after flow 4 a new start gets 5, so the two can be told apart.
std::uint64_t CalendarSettingsModel::beginConnect()
{
    setConnectError(std::nullopt);
    return ++connectFlow_;
}

void CalendarSettingsModel::showConnect(std::uint64_t flow, bool connecting, std::optional<QString> error)
{
    if (!isCurrentConnect(flow))
        return;
    setIsConnecting(connecting);
    // No error means nothing new to show, not that the old one is cleared; beginConnect() and
    // reset() do the clearing.
    if (error)
        setConnectError(std::move(error));
}

QCoro::Task<void> CalendarSettingsModel::load(const APIClient& client)
{
    const Bound bound(this);
    // Remembered across the await, during which reset() may run and put another account in front.
    const std::uint64_t account = account_;
    std::optional<std::vector<CalendarAccountChoices>> accounts;
    std::optional<UserSettingsResponse> settings;
    std::exception_ptr accountsFailure;
    std::exception_ptr settingsFailure;
    const CalendarEndpoints calendars(client);
    const SettingsEndpoints userSettings(client);
    // Both start at once.
    auto readingAccounts = keepingFailure(calendars.calendarAccounts(), accounts, accountsFailure);
    auto readingSettings = keepingFailure(userSettings.userSettings(), settings, settingsFailure);
    // Both to their ends before the owner is checked: each fills a result of this frame.
    co_await bound(bothToTheirEnds(std::move(readingAccounts), std::move(readingSettings)));
    if (account != account_)
        co_return;
    // One failed read rejects both results, so the model never shows new accounts beside old
    // switches. Whatever was loaded before stays, and isLoaded_ is not touched.
    if (accountsFailure || settingsFailure) {
        setErrorMessage(QString::fromUtf8(loadFailure));
        co_return;
    }
    // With no failure kept, both optionals are filled and can be read.
    setAccounts(std::move(*accounts));
    setAutoLink(settings->calendarAutoLink);
    setOtherEvents(settings->calendarOtherEvents);
    // Comes after the values, so a listener to isLoadedChanged already finds them in place.
    setIsLoaded(true);
    setErrorMessage(std::nullopt);
}

QCoro::Task<void> CalendarSettingsModel::setCalendar(CalendarChoice calendar, QString providerId, bool enabled,
                                                     const APIClient& client)
{
    const Bound bound(this);
    const std::uint64_t account = account_;
    // A copy from before the switch, needed to put the list back if the request fails.
    std::vector<CalendarAccountChoices> previous = accounts_;
    setErrorMessage(std::nullopt);
    // Shows the switch in its new position without waiting for the backend. This has to come
    // before the request is built, which moves providerId away.
    setAccounts(withCalendarSwitched(accounts_, providerId, calendar.calendarId, enabled));
    std::optional<std::vector<CalendarAccountChoices>> reply;
    std::exception_ptr failure;
    // Named before awaiting: g++ 12 destroys temporaries of a co_await expression twice.
    const CalendarEndpoints calendars(client);
    auto sending = keepingFailure(
        calendars.setCalendarChoice({std::move(providerId), calendar.calendarId, enabled, calendar.name}), reply, failure);
    co_await bound(std::move(sending));
    if (account != account_)
        co_return;
    if (failure) {
        setAccounts(std::move(previous));
        setErrorMessage(QString::fromUtf8(changeFailure));
        co_return;
    }
    // The reply is the full list, so it replaces the local guess and brings in whatever else the
    // backend changed.
    setAccounts(std::move(*reply));
}

QCoro::Task<void> CalendarSettingsModel::setAutoLink(bool autoLink, const APIClient& client)
{
    // Passes on the task of changeSetting() without being a coroutine itself. The client is held
    // by reference throughout and must outlive the task.
    return changeSetting(autoLink, true, client);
}

QCoro::Task<void> CalendarSettingsModel::setOtherEvents(bool otherEvents, const APIClient& client)
{
    return changeSetting(otherEvents, false, client);
}

// Serves both switches: autoLinkSetting selects the field, its setter and the part of the reply
// that is read.
QCoro::Task<void> CalendarSettingsModel::changeSetting(bool value, bool autoLinkSetting, const APIClient& client)
{
    const Bound bound(this);
    const std::uint64_t account = account_;
    using Setter = void (CalendarSettingsModel::*)(bool);
    // The casts to Setter pick the one-argument overloads, which store and signal; the overloads
    // with a client would send a request again.
    const Setter set = autoLinkSetting ? Setter(&CalendarSettingsModel::setAutoLink)
                                       : Setter(&CalendarSettingsModel::setOtherEvents);
    const bool previous = autoLinkSetting ? autoLink_ : otherEvents_;
    (this->*set)(value);
    setErrorMessage(std::nullopt);
    // Only the switch that was changed gets a value. Turning other events off sends no autoLink
    // and otherEvents as false.
    const std::optional<bool> autoLink = autoLinkSetting ? std::optional(value) : std::nullopt;
    const std::optional<bool> otherEvents = autoLinkSetting ? std::nullopt : std::optional(value);
    std::optional<UserSettingsResponse> reply;
    std::exception_ptr failure;
    const SettingsEndpoints settings(client);
    auto sending = keepingFailure(settings.updateCalendarSettings(autoLink, otherEvents), reply, failure);
    co_await bound(std::move(sending));
    if (account != account_)
        co_return;
    if (failure) {
        (this->*set)(previous);
        setErrorMessage(QString::fromUtf8(changeFailure));
        co_return;
    }
    (this->*set)(autoLinkSetting ? reply->calendarAutoLink : reply->calendarOtherEvents);
}

QCoro::Task<void> CalendarSettingsModel::backfill(const APIClient& client)
{
    // A second call during a run ends here, before it can clear the message or note or send
    // another request.
    if (isBackfilling_)
        co_return;
    const Bound bound(this);
    const std::uint64_t account = account_;
    setIsBackfilling(true);
    setErrorMessage(std::nullopt);
    setBackfillNote(std::nullopt);
    std::optional<CalendarBackfillResponse> reply;
    std::exception_ptr failure;
    const CalendarEndpoints calendars(client);
    auto sending = keepingFailure(calendars.startCalendarBackfill(), reply, failure);
    co_await bound(std::move(sending));
    // Leaves isBackfilling_ alone: reset() has already cleared it, and by now it may belong to a
    // run for the next account.
    if (account != account_)
        co_return;
    if (failure)
        setErrorMessage(QString::fromUtf8(backfillFailure));
    else
        setBackfillNote(backfillNoteFor(*reply));
    setIsBackfilling(false);
}

// A run already under way takes precedence over the count. A reply with 1 queued and no days gives
// "Linking 1 recording from the last 30 days", and 2 queued gives "2 recordings".
QString CalendarSettingsModel::backfillNoteFor(const CalendarBackfillResponse& reply)
{
    const qint64 days = reply.days.value_or(30);
    if (reply.running.value_or(false))
        return QStringLiteral("Already linking your past recordings.");
    if (reply.queued == 0)
        return QStringLiteral("No recordings from the last %1 days need linking.").arg(days);
    return QStringLiteral("Linking %1 recording%2 from the last %3 days. Each memory shows its event once it's found.")
        .arg(reply.queued)
        .arg(reply.queued == 1 ? QString() : QStringLiteral("s"))
        .arg(days);
}

QCoro::Task<void> CalendarSettingsModel::disconnect(QString providerId, const APIClient& client)
{
    const Bound bound(this);
    const std::uint64_t account = account_;
    setErrorMessage(std::nullopt);
    std::exception_ptr failure;
    const CalendarEndpoints calendars(client);
    // providerId is copied here, not moved, because the filter after the await still needs it.
    auto sending = keepingFailure(calendars.disconnectCalendarAccount(providerId), failure);
    co_await bound(std::move(sending));
    if (account != account_)
        co_return;
    if (failure) {
        setErrorMessage(QString::fromUtf8(disconnectFailure));
        co_return;
    }
    // Filters the list as it stands after the await, so changes made to other accounts in the
    // meantime are kept.
    std::vector<CalendarAccountChoices> remaining;
    for (const CalendarAccountChoices& connected : accounts_) {
        if (connected.providerId != providerId)
            remaining.push_back(connected);
    }
    setAccounts(std::move(remaining));
}

void CalendarSettingsModel::reset()
{
    // Raised before the setters signal, so that requests still in flight count as outdated from
    // here on. If the number was 2 when a load began, it finds 3 on its return and stops.
    ++account_;
    setAccounts({});
    // Both switches go back to on until the next load brings the account's own values.
    setAutoLink(true);
    setOtherEvents(true);
    setIsLoaded(false);
    setErrorMessage(std::nullopt);
    setIsBackfilling(false);
    setBackfillNote(std::nullopt);
    // Makes the number of a running connect flow outdated, so that a late report from it can be
    // told from the current one.
    ++connectFlow_;
    setIsConnecting(false);
    setConnectError(std::nullopt);
}

} // namespace keldra
