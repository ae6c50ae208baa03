/*
 * Checks which registered builder a screen registry picks for a section or an item, and that it
 * hands that builder the caller's own environment and parent. The builders made here encode their
 * name and arguments in the widget's object name, so a test learns the choice by comparing
 * strings. Requests go through the registry's make functions, and the helper built turns each
 * result into such a string, or "none" for a null widget.
 */
#include "app/AppState.h"
#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "ui/ScreenRegistry.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The builders capture this fixture, so they may run only while it lives. The registry that holds
// them is a member, which keeps that true.
class ScreenRegistryTest : public ::testing::Test {
protected:
    // Builds a widget named after the builder and what it was given: "name:tab:item", or
    // "name:active" for a recording.
    ScreenRegistry::ItemScreenBuilder itemBuilder(const QString& name)
    {
        // The session is ignored; the item screens here are requested with a null one. A tab
        // without an item adds an empty last piece to the name.
        return [this, name](const MacViewEnvironment& given, const MacTab& tab, const std::shared_ptr<MacTabSession>&,
                            QWidget* into) {
            return build(given, into, name + ':' + tab.id + ':' + tab.itemId.value_or(QString()));
        };
    }

    ScreenRegistry::SectionScreenBuilder sectionBuilder(const QString& name)
    {
        return [this, name](const MacViewEnvironment& given, QWidget* into) { return build(given, into, name); };
    }

    QWidget* build(const MacViewEnvironment& given, QWidget* into, const QString& name)
    {
        auto* widget = new QWidget(into);
        // The address is compared, not the content, so a registry that passed on an environment
        // with another app state would show up as a wrong name in the calling test.
        widget->setObjectName(&given.appState == &appState ? name : QStringLiteral("another environment"));
        return widget;
    }

    // What the registry built, checked to sit in the parent it was given; "none" when nothing.
    std::string built(QWidget* widget) const
    {
        if (!widget)
            return "none";
        // The parent owns the widget from its construction, so nothing here deletes it; the
        // screens pile up in the parent until the fixture goes.
        EXPECT_EQ(widget->parentWidget(), &parent);
        return widget->objectName().toStdString();
    }

    std::string itemScreen(MacSection section, const QString& item)
    {
        const MacTab tab{.id = QStringLiteral("T1"), .section = section, .itemId = item};
        return built(registry.makeItemScreen(env, tab, nullptr, &parent));
    }

    // The order of these members matters: the defaults file lies in dir, auth keeps a pointer to
    // defaults, and env is built from the three objects before it. Members are destroyed in
    // reverse, so what is used outlives its users.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState appState;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    MacViewEnvironment env{appState, auth, defaults};
    QWidget parent;
    ScreenRegistry registry;
};

TEST_F(ScreenRegistryTest, AnItemGoesToItsSectionsBuilderOrTheLongestPrefixThatNamesSomething)
{
    // Without a prefix the builder is the section's fallback. The read section has one, and so
    // does tasks, while person has only a prefixed builder.
    registry.registerItemScreen(MacSection::read, itemBuilder(QStringLiteral("thread")));
    registry.registerItemScreen(MacSection::read, itemBuilder(QStringLiteral("digest")), QStringLiteral("digest:"));
    registry.registerItemScreen(MacSection::read, itemBuilder(QStringLiteral("weekly")), QStringLiteral("digest:w:"));
    registry.registerItemScreen(MacSection::tasks, itemBuilder(QStringLiteral("task")));
    registry.registerItemScreen(MacSection::person, itemBuilder(QStringLiteral("contact")), QStringLiteral("p:"));
    struct Case {
        MacSection section;
        QString item;
        std::string built;
    };
    // For "digest:w:12" both "digest:" and "digest:w:" match, and the longer wins. A bare
    // "digest:" has nothing after the prefix, so it falls back to the thread builder; a bare "p:"
    // has no fallback and gets nothing. Matching heeds case, as "Digest:" shows, and prefixes hold
    // for their own section, so "digest:1" under tasks is a plain task.
    const Case cases[] = {
        {MacSection::read, "t1", "thread:T1:t1"},
        {MacSection::read, "digest:2026-01-05", "digest:T1:digest:2026-01-05"},
        {MacSection::read, "digest:w:12", "weekly:T1:digest:w:12"},
        {MacSection::read, "digest:", "thread:T1:digest:"},
        {MacSection::read, "Digest:2026-01-05", "thread:T1:Digest:2026-01-05"},
        {MacSection::tasks, "digest:1", "task:T1:digest:1"},
        {MacSection::person, "p:", "none"},
        {MacSection::person, "p:7", "contact:T1:p:7"},
        {MacSection::email, "e1", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mac_section::toRaw(c.section).toStdString() + " " + c.item.toStdString());
        EXPECT_EQ(itemScreen(c.section, c.item), c.built);
    }
}

TEST_F(ScreenRegistryTest, AnUnregisteredSectionGetsNothingAndARegisteredBuilderIsUsed)
{
    // Asked before anything is registered, each kind of screen must come back null rather than
    // fail.
    EXPECT_EQ(built(registry.makeList(MacSection::home, env, &parent)), "none");
    EXPECT_EQ(built(registry.makeStartScreen(MacSection::home, env, &parent)), "none");
    EXPECT_EQ(built(registry.makeRecordingScreen(env, true, &parent)), "none");

    registry.registerList(MacSection::home, sectionBuilder(QStringLiteral("home list")));
    registry.registerStartScreen(MacSection::home, sectionBuilder(QStringLiteral("landing")));
    registry.registerRecordingScreen([this](const MacViewEnvironment& given, bool isActive, QWidget* into) {
        return build(given, into, isActive ? QStringLiteral("recording:active") : QStringLiteral("recording:idle"));
    });
    EXPECT_EQ(built(registry.makeList(MacSection::home, env, &parent)), "home list");
    EXPECT_EQ(built(registry.makeStartScreen(MacSection::home, env, &parent)), "landing");
    EXPECT_EQ(built(registry.makeRecordingScreen(env, false, &parent)), "recording:idle");
    EXPECT_EQ(built(registry.makeList(MacSection::memories, env, &parent)), "none");
    EXPECT_EQ(built(registry.makeStartScreen(MacSection::memories, env, &parent)), "none")
        << "a list is not a start screen";

    // Registering again for the same section replaces the earlier start screen and leaves the
    // section's list as it was.
    registry.registerStartScreen(MacSection::home, sectionBuilder(QStringLiteral("new landing")));
    EXPECT_EQ(built(registry.makeStartScreen(MacSection::home, env, &parent)), "new landing");
    EXPECT_EQ(built(registry.makeList(MacSection::home, env, &parent)), "home list");
}

} // namespace
} // namespace keldra
