/*
 * Holds the window's settings overlay, section and sidebar values and tells observers through
 * signals. Most setters compare first and return early when nothing changes; the settings setters
 * go on after an equal value because they have follow-up work. Analytics for a section switch is
 * queued, so it runs after the setter's direct observers.
 */
#include "app/Navigation.h"

#include "logging/RemoteLog.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace keldra {

Navigation::Navigation(QObject* parent)
    : QObject(parent)
{
}

void Navigation::setSettingsSection(std::optional<MacSettingsSection> section)
{
    const bool changed = section != settingsSection_;
    settingsSection_ = section;
    if (changed)
        emit settingsSectionChanged();
    // Done even when the section was already open, so the remembered page follows it. Closing
    // passes none and leaves the remembered page alone, which lets openSettings() return to it.
    if (section)
        setLastSettingsSection(section);
}

void Navigation::setLastSettingsSection(std::optional<MacSettingsSection> section)
{
    if (section == lastSettingsSection_)
        return;
    lastSettingsSection_ = section;
    emit lastSettingsSectionChanged();
}

void Navigation::setAccountSettingsAvailable(bool available)
{
    const bool changed = available != accountSettingsAvailable_;
    accountSettingsAvailable_ = available;
    if (changed)
        emit accountSettingsAvailableChanged();
    if (available)
        return;
    // With no section set, the call below changes nothing and emits nothing.
    if (!settingsSection_
        || MacSettingsSectionInfo::scope(*settingsSection_) == MacSettingsSectionInfo::Scope::account)
        setSettingsSection(std::nullopt);
    // Emitted on every call that passes false, also when account settings were already off.
    emit accountSettingsWithdrawn();
}

void Navigation::openSettings(std::optional<MacSettingsSection> requested)
{
    const auto visible = MacSettingsSectionInfo::visibleSections(accountSettingsAvailable_);
    if (visible.empty())
        return;
    const auto isVisible = [&](std::optional<MacSettingsSection> section) {
        return section && std::find(visible.begin(), visible.end(), *section) != visible.end();
    };
    // The last page counts only when no page was requested. A requested page that is not visible
    // leads to the first visible one, not to the last page.
    const std::optional<MacSettingsSection> wanted = requested ? requested : lastSettingsSection_;
    setSettingsSection(isVisible(wanted) ? *wanted : visible.front());
}

void Navigation::setSelectedSection(MacSection section)
{
    if (section == selectedSection_)
        return;
    selectedSection_ = section;
    emit selectedSectionChanged();
    // Sent later, with the section current then.
    QMetaObject::invokeMethod(this, [this] { trackSectionSwitch(); }, Qt::QueuedConnection);
}

// Reads the section when it runs, not when it was queued: switching from home to write and on to
// read before the event loop runs sends two events, both naming read.
void Navigation::trackSectionSwitch() const
{
    if (const auto log = RemoteLog::current()) {
        const QJsonObject properties{{QStringLiteral("section"), mac_section::toRaw(selectedSection_)}};
        log->event(QStringLiteral("User switched section"),
                   QString::fromUtf8(QJsonDocument(properties).toJson(QJsonDocument::Compact)));
    }
}

void Navigation::setLoadedMacSections(std::set<MacSection> sections)
{
    if (sections == loadedMacSections_)
        return;
    loadedMacSections_ = std::move(sections);
    emit loadedMacSectionsChanged();
}

// Unlike setLoadedMacSections(), this does not compare first.
void Navigation::insertLoadedMacSection(MacSection section)
{
    loadedMacSections_.insert(section);
    emit loadedMacSectionsChanged();
}

void Navigation::setSidebarCollapsed(bool collapsed)
{
    if (collapsed == sidebarCollapsed_)
        return;
    sidebarCollapsed_ = collapsed;
    emit sidebarCollapsedChanged();
}

} // namespace keldra
