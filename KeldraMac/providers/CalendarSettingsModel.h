#pragma once

#include "api/models/CalendarAccountChoices.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// The user's calendar settings and connected calendar accounts, one shared instance for the screens
// that show or use them.
class CalendarSettingsModel : public QObject {
    Q_OBJECT

public:
    explicit CalendarSettingsModel(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<CalendarAccountChoices>& accounts() const { return accounts_; }
    void setAccounts(std::vector<CalendarAccountChoices> accounts);
    bool autoLink() const { return autoLink_; }
    void setAutoLink(bool autoLink);
    // Whether calendar events not linked to a memory are shown in the day and week views.
    bool otherEvents() const { return otherEvents_; }
    void setOtherEvents(bool otherEvents);
    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool loaded);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    bool isBackfilling() const { return isBackfilling_; }
    void setIsBackfilling(bool backfilling);
    const std::optional<QString>& backfillNote() const { return backfillNote_; }
    void setBackfillNote(std::optional<QString> note);

    // The calendars pane's connect flow lives here because its wait outlives the pane that began
    // it: a pane built meanwhile shows the wait under way and the text it ends with. Each press of
    // Connect begins a flow, clearing the last text; a later flow or a reset makes it stale, and a
    // stale flow changes nothing.
    bool isConnecting() const { return isConnecting_; }
    const std::optional<QString>& connectError() const { return connectError_; }
    std::uint64_t beginConnect();
    bool isCurrentConnect(std::uint64_t flow) const { return flow == connectFlow_; }
    // Sets whether the flow is under way and, when given, its failure text.
    void showConnect(std::uint64_t flow, bool connecting, std::optional<QString> error);

    // Reads the accounts and the settings together; when either read fails only the error message
    // changes. The client must outlive each call. Every change below shows at once, takes the
    // backend's answer as the truth, and on failure puts the old value back with one sentence.
    QCoro::Task<void> load(const APIClient& client);
    QCoro::Task<void> setCalendar(CalendarChoice calendar, QString providerId, bool enabled, const APIClient& client);
    QCoro::Task<void> setAutoLink(bool autoLink, const APIClient& client);
    QCoro::Task<void> setOtherEvents(bool otherEvents, const APIClient& client);
    // Links the recent past recordings; a second request while one runs sends nothing.
    QCoro::Task<void> backfill(const APIClient& client);
    QCoro::Task<void> disconnect(QString providerId, const APIClient& client);

    // Back to the values of a new model, for another account; replies to requests made before it
    // are dropped, so the backfill in flight ends here too, and the connect flow under way goes
    // stale. Only the fields that change notify.
    void reset();

    static QString backfillNoteFor(const CalendarBackfillResponse& reply);

signals:
    void accountsChanged();
    void autoLinkChanged();
    void otherEventsChanged();
    void isLoadedChanged();
    void errorMessageChanged();
    void isBackfillingChanged();
    void backfillNoteChanged();
    void isConnectingChanged();
    void connectErrorChanged();

private:
    void setIsConnecting(bool connecting);
    void setConnectError(std::optional<QString> error);
    // Changes one of the two switches through the settings PATCH.
    QCoro::Task<void> changeSetting(bool value, bool autoLinkSetting, const APIClient& client);

    // Counts the resets; a reply whose request began before the latest one is for another account.
    std::uint64_t account_ = 0;
    std::vector<CalendarAccountChoices> accounts_;
    bool autoLink_ = true;
    bool otherEvents_ = true;
    bool isLoaded_ = false;
    std::optional<QString> errorMessage_;
    bool isBackfilling_ = false;
    std::optional<QString> backfillNote_;
    std::uint64_t connectFlow_ = 0;
    bool isConnecting_ = false;
    std::optional<QString> connectError_;
};

} // namespace keldra
