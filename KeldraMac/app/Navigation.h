#pragma once

#include "core/MacSection.h"
#include "app/Screen.h"
#include "settings/MacSettingsSection.h"

#include <QList>
#include <QObject>

#include <optional>
#include <set>

namespace keldra {

class Clock;
class Defaults;

// Where the main window stands apart from its tabs: the section, the sidebar, the settings overlay
// and the screen stack. One for the whole run, main thread only; a value equal to the current one is
// stored without notifying.
class Navigation : public QObject {
    Q_OBJECT

public:
    explicit Navigation(QObject* parent = nullptr);

    // The settings overlay is open exactly while a section is set.
    std::optional<MacSettingsSection> settingsSection() const { return settingsSection_; }
    // Setting a section also remembers it as the last one; none closes the overlay.
    void setSettingsSection(std::optional<MacSettingsSection> section);
    std::optional<MacSettingsSection> lastSettingsSection() const { return lastSettingsSection_; }
    void setLastSettingsSection(std::optional<MacSettingsSection> section);

    bool accountSettingsAvailable() const { return accountSettingsAvailable_; }
    // Turning account settings off closes an account page (a device page stays open), then emits
    // accountSettingsWithdrawn().
    void setAccountSettingsAvailable(bool available);

    // Opens the overlay on the requested page when it is visible, else on the last or first page.
    void openSettings(std::optional<MacSettingsSection> requested = std::nullopt);

    // The screen stack of the main window, newest last.
    const QList<Screen>& navigationPath() const { return navigationPath_; }
    void setNavigationPath(QList<Screen> path);
    // Pushes the screen and notes the object it shows among the recently opened objects.
    void recordRecentlyOpened(Screen screen);
    // Where the recently opened objects are kept and what time they are noted with; the program's
    // defaults and the system clock unless set.
    void setRecentlyOpenedStore(Defaults* defaults, const Clock* clock);
    // Pushes the screen, notes its object among the recently opened and reports the screen view.
    void navigate(Screen screen);
    // Removes the newest screen, if any.
    void popScreen();
    // Replaces the newest screen, or pushes onto an empty stack.
    void replaceTopScreen(const Screen& screen);
    // Sends the screen-view analytics event.
    void trackScreenView(const Screen& screen) const;

    MacSection selectedSection() const { return selectedSection_; }
    void setSelectedSection(MacSection section);
    void trackSectionSwitch() const;
    // Sections whose pane the main window has built and keeps alive.
    const std::set<MacSection>& loadedMacSections() const { return loadedMacSections_; }
    void setLoadedMacSections(std::set<MacSection> sections);
    // Adds the section; observers are told even when it was already there.
    void insertLoadedMacSection(MacSection section);
    bool sidebarCollapsed() const { return sidebarCollapsed_; }
    void setSidebarCollapsed(bool collapsed);

signals:
    void settingsSectionChanged();
    void lastSettingsSectionChanged();
    void accountSettingsAvailableChanged();
    // Account settings were turned off: whatever belongs to the account's settings is forgotten.
    void accountSettingsWithdrawn();
    void navigationPathChanged();
    void selectedSectionChanged();
    void loadedMacSectionsChanged();
    void sidebarCollapsedChanged();

private:
    std::optional<MacSettingsSection> settingsSection_;
    std::optional<MacSettingsSection> lastSettingsSection_;
    bool accountSettingsAvailable_ = true;
    QList<Screen> navigationPath_;
    Defaults* recentlyOpenedDefaults_ = nullptr;
    const Clock* recentlyOpenedClock_ = nullptr;
    MacSection selectedSection_ = MacSection::home;
    std::set<MacSection> loadedMacSections_{MacSection::home};
    bool sidebarCollapsed_ = false;
};

} // namespace keldra
