#pragma once

#include "core/MacSection.h"
#include "settings/MacSettingsSection.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace keldra {

class MacTabSession;
struct MacTab;
struct MacViewEnvironment;

// Builds the features' screens for the main window, which names none of them: each feature's views
// fill it once at start-up with the screens of their sections and the pages of their settings
// sections. Where nothing is registered it builds nothing, and the window shows its own placeholder.
class ScreenRegistry {
public:
    // A section's list, or its start screen when the tab shows no item.
    using SectionScreenBuilder = std::function<QWidget*(const MacViewEnvironment& env, QWidget* parent)>;
    // The screen of a tab's item.
    using ItemScreenBuilder = std::function<QWidget*(const MacViewEnvironment& env, const MacTab& tab,
                                                     const std::shared_ptr<MacTabSession>& session, QWidget* parent)>;
    // The screen of a running recording; isActive tells it whether its tab is the one showing.
    using RecordingScreenBuilder = std::function<QWidget*(const MacViewEnvironment& env, bool isActive, QWidget* parent)>;
    // A settings section's page, for the main window and the sign-in screen alike; built afresh each
    // time the section comes on screen. Signed out, the environment has no account's services.
    using SettingsPageBuilder = std::function<QWidget*(const MacViewEnvironment& env, QWidget* parent)>;

    static ScreenRegistry& shared();

    // Registering again for the same key replaces the builder.
    void registerList(MacSection section, SectionScreenBuilder builder);
    void registerStartScreen(MacSection section, SectionScreenBuilder builder);
    // An item screen for the section's items, or, with a prefix, for the items whose id starts with it
    // and names something after it; the longest such prefix wins.
    void registerItemScreen(MacSection section, ItemScreenBuilder builder, const QString& itemPrefix = {});
    void registerRecordingScreen(RecordingScreenBuilder builder);
    void registerSettingsPage(MacSettingsSection section, SettingsPageBuilder builder);

    // Each returns the built screen, or none when nothing is registered for it.
    QWidget* makeList(MacSection section, const MacViewEnvironment& env, QWidget* parent) const;
    QWidget* makeStartScreen(MacSection section, const MacViewEnvironment& env, QWidget* parent) const;
    QWidget* makeItemScreen(const MacViewEnvironment& env, const MacTab& tab,
                            const std::shared_ptr<MacTabSession>& session, QWidget* parent) const;
    QWidget* makeRecordingScreen(const MacViewEnvironment& env, bool isActive, QWidget* parent) const;
    QWidget* makeSettingsPage(MacSettingsSection section, const MacViewEnvironment& env, QWidget* parent) const;
    // What the settings panel builds its pages with; the registry and the environment must outlive it.
    std::function<QWidget*(MacSettingsSection)> settingsPageFactory(const MacViewEnvironment& env) const;

private:
    const ItemScreenBuilder* itemScreenBuilder(const MacTab& tab) const;

    std::map<MacSection, SectionScreenBuilder> lists_;
    std::map<MacSection, SectionScreenBuilder> startScreens_;
    std::map<MacSection, std::map<QString, ItemScreenBuilder>> itemScreens_;
    RecordingScreenBuilder recordingScreen_;
    std::map<MacSettingsSection, SettingsPageBuilder> settingsPages_;
};

} // namespace keldra
