/*
 * Holds one map of builder functions for each kind of screen, and a single builder for recordings.
 * The register functions write them and the make functions only look them up, so a builder must be
 * in place before its screen is asked for. Item screens take one more step, in which the tab's
 * item id chooses among the builders of its section.
 */
#include "ui/ScreenRegistry.h"

#include "app/MacTab.h"

#include <QWidget>

namespace keldra {

namespace {

// Serves MacSection and MacSettingsSection keys alike, which works because both builder aliases
// are the same std::function type.
template <typename Key>
QWidget* buildSectionScreen(const std::map<Key, ScreenRegistry::SectionScreenBuilder>& builders, Key section,
                            const MacViewEnvironment& env, QWidget* parent)
{
    // find() adds no entry for a missing key, as operator[] would. A builder that is found is
    // called unchecked, so a registered one must hold a callable.
    const auto found = builders.find(section);
    return found == builders.end() ? nullptr : found->second(env, parent);
}

} // namespace

ScreenRegistry& ScreenRegistry::shared()
{
    // Constructed on the first call, so views can register without depending on the order in which
    // other statics are set up.
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::registerList(MacSection section, SectionScreenBuilder builder)
{
    lists_[section] = std::move(builder);
}

void ScreenRegistry::registerStartScreen(MacSection section, SectionScreenBuilder builder)
{
    startScreens_[section] = std::move(builder);
}

void ScreenRegistry::registerItemScreen(MacSection section, ItemScreenBuilder builder, const QString& itemPrefix)
{
    // The outer operator[] creates the section's inner map on its first registration. An empty
    // prefix is an ordinary key here and marks the section's plain builder.
    itemScreens_[section][itemPrefix] = std::move(builder);
}

void ScreenRegistry::registerRecordingScreen(RecordingScreenBuilder builder)
{
    recordingScreen_ = std::move(builder);
}

void ScreenRegistry::registerSettingsPage(MacSettingsSection section, SettingsPageBuilder builder)
{
    settingsPages_[section] = std::move(builder);
}

QWidget* ScreenRegistry::makeList(MacSection section, const MacViewEnvironment& env, QWidget* parent) const
{
    return buildSectionScreen(lists_, section, env, parent);
}

QWidget* ScreenRegistry::makeStartScreen(MacSection section, const MacViewEnvironment& env, QWidget* parent) const
{
    return buildSectionScreen(startScreens_, section, env, parent);
}

QWidget* ScreenRegistry::makeItemScreen(const MacViewEnvironment& env, const MacTab& tab,
                                        const std::shared_ptr<MacTabSession>& session, QWidget* parent) const
{
    const ItemScreenBuilder* builder = itemScreenBuilder(tab);
    return builder ? (*builder)(env, tab, session, parent) : nullptr;
}

QWidget* ScreenRegistry::makeRecordingScreen(const MacViewEnvironment& env, bool isActive, QWidget* parent) const
{
    return recordingScreen_ ? recordingScreen_(env, isActive, parent) : nullptr;
}

QWidget* ScreenRegistry::makeSettingsPage(MacSettingsSection section, const MacViewEnvironment& env,
                                          QWidget* parent) const
{
    return buildSectionScreen(settingsPages_, section, env, parent);
}

std::function<QWidget*(MacSettingsSection)> ScreenRegistry::settingsPageFactory(const MacViewEnvironment& env) const
{
    // Pages are made without a parent, so the caller has to give each one an owner.
    return [this, &env](MacSettingsSection section) { return makeSettingsPage(section, env, nullptr); };
}

// A prefix alone names no item of its kind ("digest:" without a date), so it takes the section's
// plain builder.
const ScreenRegistry::ItemScreenBuilder* ScreenRegistry::itemScreenBuilder(const MacTab& tab) const
{
    const auto section = itemScreens_.find(tab.section);
    if (section == itemScreens_.end())
        return nullptr;
    // A tab without an item becomes an empty string, which only the empty prefix can match.
    const QString item = tab.itemId.value_or(QString());
    const ItemScreenBuilder* chosen = nullptr;
    // Starts below zero so that the empty prefix, of length 0, can still be chosen.
    qsizetype longest = -1;
    for (const auto& [prefix, builder] : section->second) {
        // With "" and "digest:" registered, "digest:x" (8 characters) matches both and the
        // 7-character prefix wins, while "digest:" alone fails 7 > 7 and leaves the empty prefix.
        const bool names = prefix.isEmpty() || (item.startsWith(prefix) && item.size() > prefix.size());
        if (names && prefix.size() > longest) {
            // Points into the map's own entry, so it holds for as long as that entry does.
            chosen = &builder;
            longest = prefix.size();
        }
    }
    return chosen;
}

} // namespace keldra
