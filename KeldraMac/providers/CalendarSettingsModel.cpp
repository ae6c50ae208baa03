#include "providers/CalendarSettingsModel.h"

namespace keldra {

namespace {

// Stores the value and tells whether it differed.
template <typename T>
bool store(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

void CalendarSettingsModel::setAutoLink(bool autoLink)
{
    if (store(autoLink_, autoLink))
        emit autoLinkChanged();
}

void CalendarSettingsModel::setOtherEvents(bool otherEvents)
{
    if (store(otherEvents_, otherEvents))
        emit otherEventsChanged();
}

void CalendarSettingsModel::setIsLoaded(bool loaded)
{
    if (store(isLoaded_, loaded))
        emit isLoadedChanged();
}

void CalendarSettingsModel::setErrorMessage(std::optional<QString> message)
{
    if (store(errorMessage_, std::move(message)))
        emit errorMessageChanged();
}

void CalendarSettingsModel::setIsBackfilling(bool backfilling)
{
    if (store(isBackfilling_, backfilling))
        emit isBackfillingChanged();
}

void CalendarSettingsModel::setBackfillNote(std::optional<QString> note)
{
    if (store(backfillNote_, std::move(note)))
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
