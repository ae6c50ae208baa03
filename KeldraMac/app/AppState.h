#pragma once

#include "settings/MacSettingsSection.h"

#include <QObject>

#include <optional>

namespace keldra {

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

signals:
    void settingsSectionChanged();
    void lastSettingsSectionChanged();
    void accountSettingsAvailableChanged();

private:
    std::optional<MacSettingsSection> settingsSection_;
    std::optional<MacSettingsSection> lastSettingsSection_;
    bool accountSettingsAvailable_ = true;
};

} // namespace keldra
