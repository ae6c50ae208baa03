#include "providers/CalendarSettingsModel.h"

#include "core/StoreIfChanged.h"

namespace keldra {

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

void CalendarSettingsModel::reset()
{
    setAutoLink(true);
    setOtherEvents(true);
    setIsLoaded(false);
    setErrorMessage(std::nullopt);
    setIsBackfilling(false);
    setBackfillNote(std::nullopt);
}

} // namespace keldra
