/*
 * Checks which widget class the screen registry builds for a section, for an item with its view
 * hint, and for a settings section. The fixture registers the features over the main window's
 * model, and each test walks a table that holds the expected class name, with "none" for a null
 * result. An item screen needs a tab to be opened first, because it is built from that tab and its
 * session, while lists, start screens and settings pages take a section and the view environment.
 */
#include "support/MainWindowFixture.h"

#include "app/MacTab.h"
#include "app/views/MacFeatureScreens.h"
#include "ui/ScreenRegistry.h"

namespace keldra::test {
namespace {

// The registry as the program fills it, building the real screens into a parent that the fixture
// drops before the model.
class MacFeatureScreensTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        registerFeatureScreens(registry);
        // `shown` owns the widget and `parent` just borrows it, so screens built into `parent` are
        // deleted with it and must not be deleted by a test.
        shown = std::make_unique<QWidget>();
        parent = shown.get();
    }

    // The class of what was built, or "none".
    static std::string kind(QWidget* built)
    {
        // className() includes the namespace, hence the "keldra::" in the tables. A class without
        // Q_OBJECT would report its nearest base that has it.
        return built ? built->metaObject()->className() : "none";
    }

    std::string itemScreen(MacSection section, const QString& item, MacViewHint hint)
    {
        const QString id = app().openTab(section, item, QString(), hint);
        const std::optional<MacTab> tab = app().activeTab();
        // The screen is built from the active tab but with the session of `id`, so the two must be
        // the same tab.
        EXPECT_EQ(tab->id, id);
        return kind(registry.makeItemScreen(model->viewEnvironment(), *tab, app().tabSession(id), parent));
    }

    ScreenRegistry registry;
    QWidget* parent = nullptr;
};

// The section alone does not decide the screen. In read, an id that starts with "digest:" gets the
// digest view and "thread-1" the thread view. In tasks the hint decides: task-1 gives the flow
// with plan and the detail view with detail. doc-1 has a screen under write and none under work.
TEST_F(MacFeatureScreensTest, EveryItemOfASectionGetsItsFeaturesScreen)
{
    struct Case {
        MacSection section;
        QString item;
        MacViewHint hint;
        std::string kind;
    };
    const Case cases[] = {
        {MacSection::home, "conv-1", MacViewHint::default_, "keldra::MacChatView"},
        {MacSection::memories, "mem-1", MacViewHint::default_, "keldra::MacMemoryDetailView"},
        {MacSection::write, "doc-1", MacViewHint::default_, "keldra::MacDocumentDetailView"},
        {MacSection::read, "thread-1", MacViewHint::default_, "keldra::MacThreadDetailView"},
        {MacSection::read, "digest:2026-01-05", MacViewHint::default_, "keldra::MacDigestDetailView"},
        {MacSection::tasks, "task-1", MacViewHint::plan, "keldra::MacTaskFlowNavigation"},
        {MacSection::tasks, "task-1", MacViewHint::detail, "keldra::MacTaskDetailView"},
        {MacSection::email, "email-1", MacViewHint::default_, "keldra::MacEmailDetailView"},
        {MacSection::person, "ada@example.com", MacViewHint::default_, "keldra::MacPersonDetailView"},
        {MacSection::debug, "requests", MacViewHint::default_, "keldra::MacDebugInspectorView"},
        {MacSection::work, "doc-1", MacViewHint::default_, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mac_section::toRaw(c.section).toStdString() + " " + c.item.toStdString());
        EXPECT_EQ(itemScreen(c.section, c.item, c.hint), c.kind);
    }
}

// List and start screen are registered independently: write and debug have a start screen without
// a list, and work shares its start screen with write.
TEST_F(MacFeatureScreensTest, EachSectionGetsItsListAndStartScreenOrNoneForTheWindowsPlaceholder)
{
    struct Case {
        MacSection section;
        std::string list;
        std::string start;
    };
    const Case cases[] = {
        {MacSection::home, "keldra::MacHomeListView", "keldra::MacHomeLandingView"},
        {MacSection::memories, "keldra::MacMemoriesListView", "keldra::MacMemoriesEmptyView"},
        {MacSection::work, "keldra::MacWorkListView", "keldra::MacDocumentsEmptyView"},
        {MacSection::write, "none", "keldra::MacDocumentsEmptyView"},
        {MacSection::debug, "none", "keldra::MacDebugInspectorView"},
        {MacSection::read, "none", "none"},
        {MacSection::tasks, "none", "none"},
        {MacSection::email, "none", "none"},
        {MacSection::person, "none", "none"},
    };
    const MacViewEnvironment env = model->viewEnvironment();
    for (const Case& c : cases) {
        SCOPED_TRACE(mac_section::toRaw(c.section).toStdString());
        EXPECT_EQ(kind(registry.makeList(c.section, env, parent)), c.list);
        EXPECT_EQ(kind(registry.makeStartScreen(c.section, env, parent)), c.start);
    }
    // A recording belongs to no section, so it has its own registry call outside the table.
    EXPECT_EQ(kind(registry.makeRecordingScreen(env, true, parent)), "keldra::MacRecordingView");
}

// The panel shows its empty frame for a section whose feature registers no page.
TEST_F(MacFeatureScreensTest, TheSettingsSectionsGetTheirFeaturesPagesInAnyParent)
{
    const std::map<MacSettingsSection, std::string> pages{
        {MacSettingsSection::profile, "keldra::MacProfileSettingsView"},
        {MacSettingsSection::activity, "keldra::MacActivityPane"},
        {MacSettingsSection::setup, "keldra::NotebookSetupSettingsView"},
        {MacSettingsSection::updates, "keldra::MacUpdatesSettingsView"},
        {MacSettingsSection::email, "keldra::MacEmailSettingsView"},
        {MacSettingsSection::calendars, "keldra::MacCalendarsSettingsView"},
        {MacSettingsSection::experimental, "keldra::MacExperimentalSettingsView"},
        {MacSettingsSection::display, "keldra::MacDisplaySettingsView"},
        {MacSettingsSection::models, "keldra::MacModelsSettingsView"},
        {MacSettingsSection::about, "keldra::MacAboutSettingsView"},
        {MacSettingsSection::shortcuts, "keldra::MacShortcutsSettingsView"},
        {MacSettingsSection::assistants, "keldra::MacAssistantsSettingsView"},
    };
    const MacViewEnvironment env = model->viewEnvironment();
    const auto factory = registry.settingsPageFactory(env);
    // Walking the enum instead of the table also covers sections without a row: they must build
    // nothing, so a newly registered page fails here until it gets its row.
    for (const MacSettingsSection section : MacSettingsSectionInfo::allCases()) {
        SCOPED_TRACE(MacSettingsSectionInfo::rawValue(section).toStdString());
        const auto page = pages.find(section);
        const std::string expected = page == pages.end() ? "none" : page->second;
        QWidget* inParent = registry.makeSettingsPage(section, env, parent);
        EXPECT_EQ(kind(inParent), expected);
        if (inParent) {
            EXPECT_EQ(inParent->parentWidget(), parent);
        }
        // Without a parent nobody else deletes the page, so the pointer takes it and drops it at
        // the end of each round.
        std::unique_ptr<QWidget> unparented(factory(section));
        EXPECT_EQ(kind(unparented.get()), expected);
    }
}

} // namespace
} // namespace keldra::test
