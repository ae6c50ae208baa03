#pragma once

#include "app/Screen.h"
#include "settings/MacSettingsSection.h"

#include <QList>
#include <QObject>

#include <optional>

namespace keldra {

class Clock;
class Defaults;

// Where the user is in the main window. Main thread only; views watch its change signals.
class AppState : public QObject {
    Q_OBJECT

public:
    explicit AppState(QObject* parent = nullptr);

    // The settings overlay is open exactly while a section is set.
    std::optional<MacSettingsSection> settingsSection() const { return settingsSection_; }
    // Setting a section also remembers it as the last one; none closes the overlay.
    void setSettingsSection(std::optional<MacSettingsSection> section);
    std::optional<MacSettingsSection> lastSettingsSection() const { return lastSettingsSection_; }
    void setLastSettingsSection(std::optional<MacSettingsSection> section);

    bool accountSettingsAvailable() const { return accountSettingsAvailable_; }
    // Turning account settings off closes an account page (a device page stays open).
    void setAccountSettingsAvailable(bool available);

    // Opens the overlay on the requested page when it is visible, else on the last or first page.
    void openSettings(std::optional<MacSettingsSection> requested = std::nullopt);

    // The screen stack of the main window, newest last.
    const QList<Screen>& navigationPath() const { return navigationPath_; }
    void setNavigationPath(QList<Screen> path);
    // Pushes the screen and notes the object it shows among the recently opened objects.
    void recordRecentlyOpened(const Screen& screen);
    // Where the recently opened objects are kept and what time they are noted with; the program's
    // defaults and the system clock unless set.
    void setRecentlyOpenedStore(Defaults* defaults, const Clock* clock);

signals:
    void settingsSectionChanged();
    void lastSettingsSectionChanged();
    void accountSettingsAvailableChanged();
    void navigationPathChanged();

private:
    std::optional<MacSettingsSection> settingsSection_;
    std::optional<MacSettingsSection> lastSettingsSection_;
    bool accountSettingsAvailable_ = true;
    QList<Screen> navigationPath_;
    Defaults* recentlyOpenedDefaults_ = nullptr;
    const Clock* recentlyOpenedClock_ = nullptr;
};

} // namespace keldra
