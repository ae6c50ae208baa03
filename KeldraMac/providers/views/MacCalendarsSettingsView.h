#pragma once

#include "app/MacViewEnvironment.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <set>

class QVBoxLayout;

namespace keldra {

class Bound;
struct CalendarAccountChoices;
class CalendarSettingsModel;
class MacSettingsPage;

// The "Calendars" settings pane: the connected Google accounts with their calendars, connecting
// another through the browser, disconnecting one after a confirmation, the meeting switches and
// linking past recordings. Every value lives in the account's calendar settings, the state of the
// connect flow too, whose wait outlives the pane; the pane redraws whenever the model changes.
class MacCalendarsSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit MacCalendarsSettingsView(MacViewEnvironment env, QWidget* parent = nullptr);

    // How long the wait for a connected account sleeps before its check of that number.
    static std::chrono::milliseconds pauseBeforeCheck(int check);
    static constexpr int checks = 50;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Rebuilds the content once the current event is done: a control's own signal may be what
    // asked, and rebuilding deletes that control.
    void scheduleRender();
    void render();
    QWidget* connectedCard();
    QWidget* meetingsCard();
    void addAccount(QVBoxLayout& layout, const CalendarAccountChoices& account);
    void confirmDisconnect(const CalendarAccountChoices& account);
    void reload();

    // What the connect flow needs while it runs on after the pane that started it is gone.
    struct ConnectFlow {
        MacViewEnvironment env;
        CalendarSettingsModel& model;
        std::uint64_t run;

        // Shows the flow's state in the model while it is the current one; a text stays until the
        // next connect.
        void show(bool connecting, const std::optional<QString>& error) const;
        bool isStale() const;
    };
    static QCoro::Task<void> connectGoogle(ConnectFlow flow, Bound bound);
    // Answers whether a new account showed before the checks ran out.
    static QCoro::Task<bool> waitForNewAccount(ConnectFlow flow, std::set<QString> known, Bound bound);

    MacViewEnvironment env_;
    CalendarSettingsModel& model_;
    MacSettingsPage* page_;
    QWidget* content_;
    bool renderPending_ = false;
};

} // namespace keldra
