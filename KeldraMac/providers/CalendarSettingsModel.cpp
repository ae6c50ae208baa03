#include "providers/CalendarSettingsModel.h"

#include "api/catalog/CalendarEndpoints.h"
#include "api/catalog/SettingsEndpoints.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"

namespace keldra {

namespace {

const char loadFailure[] = "Couldn't load your calendars. Try again.";

} // namespace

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

QCoro::Task<void> CalendarSettingsModel::load(const APIClient& client)
{
    const Bound bound(this);
    std::optional<std::vector<CalendarAccountChoices>> accounts;
    std::optional<UserSettingsResponse> settings;
    std::exception_ptr accountsFailure;
    std::exception_ptr settingsFailure;
    const CalendarEndpoints calendars(client);
    const SettingsEndpoints userSettings(client);
    // Both start at once; the accounts are awaited first.
    auto readingAccounts = keepingFailure(calendars.calendarAccounts(), accounts, accountsFailure);
    auto readingSettings = keepingFailure(userSettings.userSettings(), settings, settingsFailure);
    co_await bound(std::move(readingAccounts));
    co_await bound(std::move(readingSettings));
    if (accountsFailure || settingsFailure) {
        setErrorMessage(QString::fromUtf8(loadFailure));
        co_return;
    }
    setAccounts(std::move(*accounts));
    setAutoLink(settings->calendarAutoLink);
    setOtherEvents(settings->calendarOtherEvents);
    setIsLoaded(true);
    setErrorMessage(std::nullopt);
}

void CalendarSettingsModel::reset()
{
    setAccounts({});
    setAutoLink(true);
    setOtherEvents(true);
    setIsLoaded(false);
    setErrorMessage(std::nullopt);
    setIsBackfilling(false);
    setBackfillNote(std::nullopt);
}

} // namespace keldra
