/*
 * Checks the debug inspector from its pure functions up to its laid-out pages: the collapsible
 * JSON tree, the local stores page, the Electric sync page and the window that switches between
 * tools. Static functions are run over tables of cases, while widgets are looked up by object name
 * and driven by clicks, text and state changes, so renaming an object breaks the lookup. The
 * DebugInspectorTest fixture supplies an environment with no services and no open database. Tests
 * that measure geometry show the widget and process events first, because positions are settled
 * only once the layout has run.
 */
#include "app/AppState.h"
#include "app/MacViewEnvironment.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "app/AccountState.h"
#include "logging/views/JSONTreeNode.h"
#include "ui/Appearance.h"
#include "ui/DisclosureToggle.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "logging/views/MacDebugElectricView.h"
#include "logging/views/MacDebugInspectorView.h"
#include "logging/views/MacDebugLocalStoresView.h"
#include "logging/views/MacDebugNetworkView.h"
#include "storage/DatabaseMigrator.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <QAccessible>
#include <QFontDatabase>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using json::Json;

// Gathers the label texts of the rows below a node, in the order findChildren walks them. Labels
// parented to the node itself are its own row and are skipped. isVisibleTo asks whether a label
// would show if the node did, so the tree need not be on screen.
QStringList childKeys(const JSONTreeNode& node)
{
    QStringList keys;
    for (const QLabel* label : node.findChildren<QLabel*>()) {
        if (label->parentWidget() != &node && label->isVisibleTo(&node))
            keys.append(label->text());
    }
    return keys;
}

// std::string's fill constructor repeats a single char, but an e with its combining accent takes
// three bytes, so the sequence is appended whole.
std::string repeated(const char* text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// A named condition, worked out when the array holding it is built. Checking the array in a loop
// lets one run report each condition that fails, by name.
struct Look {
    const char* what;
    bool holds;
};

TEST(JSONTreeNodeTest, PreviewsTakeTheTextIdAndTheFirstTitleLikeText)
{
    // A blank title is passed over for the name, a numeric id is ignored, and a line break becomes
    // a space. The text is cut after 40 characters: 41 letters give 40 and an ellipsis, exactly 40
    // give none. Forty accented letters are 80 code points and 120 bytes yet still fit, as do 39
    // letters and one flag.
    const std::vector<std::pair<Json, std::optional<QString>>> cases{
        {{{"id", "42"}, {"title", "  \n\t"}, {"name", "Inbox"}}, QStringLiteral("id: 42  name: \"Inbox\"")},
        {{{"title", std::string(41, 'a')}}, QStringLiteral("title: \"") + QString(40, u'a') + QStringLiteral("\u2026\"")},
        {{{"title", std::string(40, 'a')}}, QStringLiteral("title: \"") + QString(40, u'a') + u'"'},
        {{{"summary", "only"}, {"count", 3}}, QStringLiteral("summary: \"only\"")},
        {{{"id", 7}}, std::nullopt},
        {{{"other", "x"}}, std::nullopt},
        {{{"name", "a\nb"}, {"subject", "later"}}, QStringLiteral("name: \"a b\"")},
        // Characters as a reader counts them: a letter with its accent, a flag of two code points.
        {{{"title", repeated("e\xcc\x81", 40)}}, QStringLiteral("title: \"") + QString::fromUtf8(repeated("e\xcc\x81", 40)) + u'"'},
        {{{"title", repeated("e\xcc\x81", 41)}},
         QStringLiteral("title: \"") + QString::fromUtf8(repeated("e\xcc\x81", 40)) + QStringLiteral("\u2026\"")},
        {{{"title", std::string(39, 'a') + "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7"}},
         QStringLiteral("title: \"") + QString(39, u'a') + QString::fromUtf8("\xf0\x9f\x87\xab\xf0\x9f\x87\xb7\"")},
    };
    for (const auto& [object, expected] : cases)
        EXPECT_EQ(JSONTreeNode::preview(object), expected) << object.dump();
}

TEST(JSONTreeNodeTest, LeavesAndSummariesReadAsTheValueKind)
{
    // Strings are put in quotes with nothing inside them escaped, unlike dump(). A whole
    // floating-point number keeps its .0, so it reads differently from an integer. A discarded
    // value reads as nil, apart from a real null. Containers show their number of children, and an
    // object adds its preview if it has one.
    const std::vector<std::pair<Json, QString>> cases{
        {nullptr, QStringLiteral("null")},
        {true, QStringLiteral("true")},
        {5, QStringLiteral("5")},
        {1.0, QStringLiteral("1.0")},
        {0.25, QStringLiteral("0.25")},
        {"say \"hi\"\n", QStringLiteral("\"say \"hi\"\n\"")},
        {Json(Json::value_t::discarded), QStringLiteral("nil")},
        {Json::object(), QStringLiteral("{0}")},
        {Json::array(), QStringLiteral("[0]")},
        {{{"id", "x"}, {"n", 1}}, QStringLiteral("{2} id: x")},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(JSONTreeNode::summary(value), expected) << value.dump();
}

// A preview longer than its row stays on one line and ends in an ellipsis at the row's end,
// 4 after the summary; the row does not widen to hold it.
TEST(JSONTreeNodeTest, ALongPreviewIsCutAtTheEndOfItsRow)
{
    // The id and the title are 40 characters each, so the full preview cannot fit in a row 320
    // wide.
    const Json value = {{"id", std::string(40, '7')}, {"title", std::string(40, 'w')}};
    JSONTreeNode node(std::nullopt, value);
    node.resize(320, 100);
    node.show();
    // Lets the layout place and size the labels; the geometry and the shortened text read below
    // depend on it.
    QApplication::processEvents();
    auto* preview = node.findChild<QLabel*>(QStringLiteral("debug-json.preview"));
    ASSERT_NE(preview, nullptr);
    const QLabel* summary = nullptr;
    // The summary is recognised by its text: {2} is the count of the object's two keys.
    for (const QLabel* label : node.findChildren<QLabel*>())
        if (label != preview && label->text().contains(QStringLiteral("{2}")))
            summary = label;
    ASSERT_NE(summary, nullptr);
    // mapTo gives the position in the node's own coordinates, whatever widget the label sits in.
    // QRect::right() is the last column inside the rectangle, so being less than the width means
    // it fits.
    const QRect placed(preview->mapTo(&node, QPoint()), preview->size());
    const Look looks[] = {
        {"the preview ends in an ellipsis", preview->text().endsWith(u'\u2026')},
        {"starting with the id", preview->text().startsWith(QStringLiteral("id: 777"))},
        {"on one line", !preview->text().contains(u'\n')},
        {"within the row", placed.right() < node.width()},
        {"4 after the summary", placed.left() - (summary->mapTo(&node, QPoint()).x() + summary->width()) == 4},
        {"the row keeps its width", node.minimumSizeHint().width() <= 320},
    };
    for (const Look& look : looks)
        EXPECT_TRUE(look.holds) << look.what << ": " << preview->text().toStdString();
    // The tooltip is compared with the uncut preview, so shortening the label must not shorten the
    // tooltip.
    EXPECT_EQ(preview->toolTip(), JSONTreeNode::preview(value)) << "the whole preview stays in the tooltip";
    test::screenshotsLightAndDark(node, QStringLiteral("debug-json-preview"));
}

// Children appear only when opened, objects' keys in code point order and arrays' by position,
// and a new value of the same shape keeps open what was opened.
TEST(JSONTreeNodeTest, OpeningListsChildrenAndANewValueKeepsThemOpen)
{
    // An uppercase Z comes before the lowercase letters by code point, so the expected order is
    // Zeta, alpha, beta; a sort that ignored case would put Zeta last.
    const Json value = {{"beta", 1}, {"Zeta", 2}, {"alpha", {{"list", {"a", "b", "c"}}}}};
    JSONTreeNode root(std::nullopt, value);
    EXPECT_TRUE(childKeys(root).isEmpty());
    root.setExpanded(true);
    const QStringList keys = childKeys(root);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_TRUE(keys[0].contains(QStringLiteral("Zeta")));
    EXPECT_TRUE(keys[1].contains(QStringLiteral("alpha")));
    EXPECT_TRUE(keys[2].contains(QStringLiteral("beta")));

    // findChildren lists a node before its descendants. Zeta is a leaf and adds none of its own,
    // so index 1 is alpha.
    auto* alpha = root.findChildren<JSONTreeNode*>().at(1);
    alpha->findChild<DisclosureToggle*>()->click();
    EXPECT_TRUE(alpha->isExpanded()) << "a click on the toggle opens the group";
    auto* list = alpha->findChildren<JSONTreeNode*>().at(0);
    list->setExpanded(true);
    EXPECT_TRUE(childKeys(*list).last().contains(QStringLiteral("[2]:")));

    // The toggles read as expanded or collapsed buttons named by their rows; leaves have none.
    auto* listToggle = list->findChild<DisclosureToggle*>();
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(listToggle);
    EXPECT_EQ(toggle->role(), QAccessible::Button);
    // The accessible name joins the key and the summary of the value: list, then [3] for its three
    // elements.
    EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("list [3]"));
    EXPECT_TRUE(toggle->state().expanded);
    // Closed and opened again, so that the list is open when the new value arrives further down.
    listToggle->click();
    EXPECT_FALSE(list->isExpanded());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(listToggle)->state().collapsed);
    listToggle->click();
    // A leaf still owns a toggle widget, but a hidden one.
    EXPECT_TRUE(root.findChildren<JSONTreeNode*>().at(0)->findChild<DisclosureToggle*>()->isHidden());

    // alpha and list were looked up before the change and are used after it, so setValue has to
    // update matching nodes in place; rebuilding the tree would leave both pointers dangling. The
    // added element becomes [3], the last row of the list.
    Json changed = value;
    changed["alpha"]["list"].push_back("d");
    root.setValue(changed);
    EXPECT_TRUE(alpha->isExpanded());
    EXPECT_TRUE(list->isExpanded());
    EXPECT_TRUE(childKeys(*list).last().contains(QStringLiteral("[3]:")));
}

// The tables' counts and newest rows; the table name with a quote in it is counted as itself.
TEST(LocalStoresTest, TablesShowTheirCountAndTheNewestHundredRows)
{
    QTemporaryDir folder;
    // Declared after the folder, so the database is closed before its folder is removed.
    SQLite::Database database((folder.path() + QStringLiteral("/a.sqlite")).toStdString(),
                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec("CREATE TABLE notes(id TEXT, updatedAt INTEGER);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                  "INSERT INTO notes SELECT 'n' || i, i FROM n;"
                  "CREATE TABLE \"odd\"\"name\"(data BLOB, missing TEXT);"
                  "INSERT INTO \"odd\"\"name\" VALUES (zeroblob(16), NULL);"
                  "CREATE TABLE empty(x);");
    // The migrator's own table exists in the file but must not be listed, which leaves three
    // tables.
    database.exec(std::string("CREATE TABLE ") + DatabaseMigrator::bookkeepingTable + "(identifier TEXT)");
    const Json tables = MacDebugLocalStoresView::readTables(database).at("tables");
    EXPECT_EQ(tables.size(), 3u);
    EXPECT_FALSE(tables.contains(DatabaseMigrator::bookkeepingTable));
    EXPECT_EQ(tables.at("notes").at("rowCount"), 250);
    const Json& sample = tables.at("notes").at("sample");
    // The sample stops at 100 of the 250 rows and starts with the newest: updatedAt runs from 250
    // down to 250 - 99 = 151.
    ASSERT_EQ(sample.size(), 100u);
    EXPECT_EQ(sample.front().at("updatedAt"), 250);
    EXPECT_EQ(sample.back().at("updatedAt"), 151);
    const Json& odd = tables.at("odd\"name");
    EXPECT_EQ(odd.at("rowCount"), 1);
    // A blob is shown by its size in place of its bytes, while an SQL NULL stays a JSON null.
    EXPECT_EQ(odd.at("sample")[0].at("data"), "<blob, 16 bytes>");
    EXPECT_TRUE(odd.at("sample")[0].at("missing").is_null());
    // A table without rows is still listed, with a count of 0 and an empty sample.
    EXPECT_EQ(tables.at("empty"), (Json{{"rowCount", 0}, {"sample", Json::array()}}));
}

TEST(LocalStoresTest, SearchShowsTheWholeSnapshotOrNothing)
{
    // A blank query counts as no filter. Otherwise the query is trimmed and compared without
    // regard to case, and it can match a key such as rowCount as well as a value such as true or
    // null. With no match there is no value at all.
    const Json snapshot = {{"tables", {{"notes", {{"rowCount", 2}}}}}, {"flag", true}, {"gone", nullptr}};
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("   \t"), true},    {QStringLiteral("ROWCOUNT"), true}, {QStringLiteral(" notes "), true},
        {QStringLiteral("true"), true},     {QStringLiteral("null"), true},     {QStringLiteral("absent"), false},
    };
    for (const auto& [query, shown] : cases)
        EXPECT_EQ(MacDebugLocalStoresView::filtered(snapshot, query).has_value(), shown) << query.toStdString();
}

// The members depend on each other in the order they are declared: defaults lives in dir, auth
// holds a pointer to defaults, and env is built from appState, auth and defaults. Destruction runs
// the other way, so changing the order could leave one of them using another that is gone.
class DebugInspectorTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState appState;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    MacViewEnvironment env{appState, auth, defaults};
};

TEST_F(DebugInspectorTest, SnapshotsWithoutServicesSayWhatIsMissing)
{
    const Json app = MacDebugLocalStoresView::appStateSnapshot(env);
    EXPECT_EQ(app.size(), 9u);
    EXPECT_EQ(app.at("selectedSection"), "home");
    // A discarded value marks something that is not set; the tree shows it as nil. The key is
    // still present, so it counts among the nine.
    EXPECT_TRUE(app.at("settingsSection").is_discarded());
    EXPECT_EQ(app.at("tabs")[0].at("id"), "default-home");
    const Json signedOut = MacDebugLocalStoresView::authStateSnapshot(env);
    EXPECT_EQ(signedOut.at("isAuthenticated"), false);
    EXPECT_TRUE(signedOut.at("currentUser").is_discarded());
    // With no services behind the environment, the snapshot is a single status entry, so the page
    // has something to show instead of failing.
    EXPECT_EQ(MacDebugLocalStoresView::shapeSyncSnapshot(env), (Json{{"status", "AppDependencies not initialized"}}));
    EXPECT_EQ(MacDebugLocalStoresView::databaseSnapshot(env), (Json{{"status", "Database not open"}}));
}

// The navigation and recording snapshots follow the program while they are shown.
TEST_F(DebugInspectorTest, TheShownSnapshotFollowsTabsAndRecording)
{
    MacDebugLocalStoresView stores(env);
    auto* search = stores.findChild<QLineEdit*>(QStringLiteral("debug-local-stores.search"));
    auto* tree = stores.findChild<JSONTreeNode*>(QStringLiteral("debug-local-stores.tree"));
    // Recording is off at first, so this query finds nothing and the tree is hidden. The window is
    // never shown, hence isVisibleTo rather than isVisible.
    search->setText(QStringLiteral("isRecording true"));
    EXPECT_FALSE(tree->isVisibleTo(&stores));
    // Nothing is clicked or typed after this: the view has to notice the change itself, take a new
    // snapshot and apply the standing query to it.
    env.account.setIsRecording(true);
    EXPECT_TRUE(tree->isVisibleTo(&stores)) << "a recording that starts shows at once";
    env.account.setIsRecording(false);

    // The title is in no tab yet, so the tree stays hidden until openTab puts it into the
    // snapshot.
    search->setText(QStringLiteral("Quarterly plan"));
    EXPECT_FALSE(tree->isVisibleTo(&stores));
    appState.openTab(MacSection::write, QStringLiteral("doc-1"), QStringLiteral("Quarterly plan"), MacViewHint::default_);
    EXPECT_TRUE(tree->isVisibleTo(&stores)) << "a new tab shows at once";
}

TEST_F(DebugInspectorTest, SegmentsSwitchToolsAndRebuildThem)
{
    MacDebugInspectorView inspector(env);
    inspector.resize(820, 560);
    QStringList titles;
    for (const QPushButton* segment : inspector.findChildren<QPushButton*>(QStringLiteral("debug-inspector.segment")))
        titles.append(segment->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Network"), QStringLiteral("Local Stores"), QStringLiteral("Electric")}));
    EXPECT_TRUE(qobject_cast<MacDebugNetworkView*>(inspector.tool()));
    // Looked up once and read under both appearances, so the label that already exists must change
    // colour when the override does.
    auto* title = inspector.findChild<QLabel*>(QStringLiteral("debug-inspector.title"));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_EQ(title->palette().color(QPalette::WindowText).name(), dark ? "#c7bfb9" : "#404040");
    }
    // The appearance is shared by the process; an override left in place would carry over into
    // later tests.
    Appearance::shared().setOverride(std::nullopt);
    test::screenshotsLightAndDark(inspector, QStringLiteral("debug-inspector-network"));

    // The segments read as buttons, the one shown selected, never as check boxes.
    const auto segments = inspector.findChildren<QPushButton*>(QStringLiteral("debug-inspector.segment"));
    for (QPushButton* segment : segments) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(segment);
        EXPECT_EQ(read->role(), QAccessible::Button);
        // The inspector opens on its first tool, so the first segment is the selected one.
        EXPECT_EQ(read->state().selected, segment == segments[0]) << segment->text().toStdString();
    }
    segments[1]->click();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(segments[1])->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(segments[0])->state().selected);
    // Switching builds a new tool, so tool() is asked again after the click.
    auto* stores = qobject_cast<MacDebugLocalStoresView*>(inspector.tool());
    ASSERT_TRUE(stores);
    auto* tree = stores->findChild<JSONTreeNode*>(QStringLiteral("debug-local-stores.tree"));
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->isExpanded());
    tree->setExpanded(true);
    test::screenshotsLightAndDark(inspector, QStringLiteral("debug-inspector-local-stores"));

    // The search trims its query, but the message quotes the text as typed, spaces included.
    stores->findChild<QLineEdit*>(QStringLiteral("debug-local-stores.search"))->setText(QStringLiteral(" nowhere "));
    const auto* noResults = stores->findChild<QLabel*>(QStringLiteral("debug-local-stores.no-results"));
    EXPECT_EQ(noResults->text(), QStringLiteral("No results for \" nowhere \""));
    EXPECT_TRUE(noResults->isVisibleTo(stores));
    EXPECT_FALSE(tree->isVisibleTo(stores));

    inspector.setMode(MacDebugInspectorView::Mode::network);
    EXPECT_TRUE(qobject_cast<MacDebugNetworkView*>(inspector.tool()));
    // No events are processed after setMode, so the old page must be out of the inspector by the
    // time the call returns; leaving it as a child awaiting deleteLater would fail here. The
    // stores and tree pointers must not be used from this point on.
    EXPECT_TRUE(inspector.findChildren<MacDebugLocalStoresView*>().isEmpty());
}

using Electric = MacDebugElectricView;
using Phase = ElectricSyncMonitor::Phase;

// Makes a shape with a fixed offset. The table is the part of the id before the first colon:
// Message:threadId:1 gives Message, and an id without a colon is its own table.
ElectricSyncMonitor::Shape shape(const QString& id, Phase phase, bool isList = true)
{
    ElectricSyncMonitor::Shape made;
    made.id = id;
    made.table = id.section(u':', 0, 0);
    made.isList = isList;
    made.phase = phase;
    made.offset = QStringLiteral("10_0");
    return made;
}

// Reduces rows to their ids, so that one comparison checks both which rows are there and their
// order.
QStringList ids(const std::vector<Electric::Row>& rows)
{
    QStringList result;
    for (const Electric::Row& row : rows)
        result.append(row.id);
    return result;
}

// Retrying first, then lists, then by id; detail shapes only when asked; the filter ignores case.
TEST(ElectricViewTest, RowsJoinLiveAndSavedShapesInTheirOrder)
{
    const std::map<QString, ElectricSyncMonitor::Shape> shapes{
        {QStringLiteral("Thread"), shape(QStringLiteral("Thread"), Phase::live)},
        {QStringLiteral("Asset"), shape(QStringLiteral("Asset"), Phase::live)},
        {QStringLiteral("Message:threadId:1"), shape(QStringLiteral("Message:threadId:1"), Phase::retrying, false)},
        {QStringLiteral("Hidden"), shape(QStringLiteral("Hidden"), Phase::live, false)},
    };
    // These saved states have no live shape to say whether they are lists, so that has to follow
    // from the id: Task is treated as a list, Note:id:9 as a detail.
    const std::map<QString, Electric::SavedState> saved{
        {QStringLiteral("Task"), {QStringLiteral("5_0"), QStringLiteral("h1")}},
        {QStringLiteral("Note:id:9"), {QStringLiteral("1_0"), std::nullopt}},
    };
    // Details are dropped even when they are retrying, so the Message shape is missing here
    // although it would otherwise come first.
    EXPECT_EQ(ids(Electric::rows(shapes, saved, {}, false)),
              (QStringList{QStringLiteral("Asset"), QStringLiteral("Task"), QStringLiteral("Thread")}));
    // The retrying shape leads, then the lists Asset, Task and Thread, then the remaining details
    // Hidden and Note:id:9, each group sorted by id.
    EXPECT_EQ(ids(Electric::rows(shapes, saved, {}, true)),
              (QStringList{QStringLiteral("Message:threadId:1"), QStringLiteral("Asset"), QStringLiteral("Task"),
                           QStringLiteral("Thread"), QStringLiteral("Hidden"), QStringLiteral("Note:id:9")}));
    // HRE is found inside threadId as well as in Thread, so a match may lie anywhere in the id.
    EXPECT_EQ(ids(Electric::rows(shapes, saved, QStringLiteral("HRE"), true)),
              (QStringList{QStringLiteral("Message:threadId:1"), QStringLiteral("Thread")}));
    const auto savedOnly = Electric::rows(shapes, saved, QStringLiteral("task"), false);
    ASSERT_EQ(savedOnly.size(), 1u);
    // A row known from saved state alone has no live part, and its saved handle is still there to
    // show.
    EXPECT_FALSE(savedOnly[0].live);
    EXPECT_EQ(savedOnly[0].saved->handle, QStringLiteral("h1"));
}

TEST(ElectricViewTest, AgesAndTheCopiedLog)
{
    const Timestamp now{std::chrono::seconds(1'772'357'400)};
    // Ages are rounded down to the largest unit that fits: 3599 s is 59m, and 7199 s is still 1h.
    // A time ahead of now gives negative seconds and is not clamped to 0.
    const std::vector<std::pair<int, QString>> cases{
        {0, QStringLiteral("0s ago")},    {59, QStringLiteral("59s ago")}, {60, QStringLiteral("1m ago")},
        {3599, QStringLiteral("59m ago")}, {3600, QStringLiteral("1h ago")}, {7199, QStringLiteral("1h ago")},
        {-5, QStringLiteral("-5s ago")},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Electric::relativeAge(now - std::chrono::seconds(seconds), now), text);
    using Kind = ElectricSyncMonitor::Event::Kind;
    // The first event lies 400 ms after the others, yet its line must show the whole second,
    // 09:30:00.
    const std::deque<ElectricSyncMonitor::Event> events{
        {QUuid::createUuid(), now + std::chrono::milliseconds(400), QStringLiteral("Thread"), Kind::failure, QStringLiteral("503")},
        {QUuid::createUuid(), now, QStringLiteral("Task"), Kind::mustRefetch, QStringLiteral("again")},
        {QUuid::createUuid(), now, QStringLiteral("Asset"), Kind::unreadable, QStringLiteral("bad line")},
    };
    const QString log = Electric::eventLog(events);
    // Three events give two line breaks: they separate the lines and do not end the last one.
    EXPECT_EQ(log.count(u'\n'), 2);
    EXPECT_EQ(log.section(u'\n', 0, 0), QStringLiteral("2026-03-01T09:30:00Z\tfailure\tThread\t503"));
    // Three tabs make four columns: time, kind, shape and message.
    EXPECT_EQ(log.section(u'\n', 1, 1).split(u'\t').size(), 4);
}

TEST_F(DebugInspectorTest, TheElectricPageListsShapesAndClearsItsLog)
{
    test::TestClock clock;
    // Declared before the page, which is built on it, so the monitor outlives the page.
    ElectricSyncMonitor monitor(clock);
    monitor.shapeStarted(QStringLiteral("Thread"), QStringLiteral("Thread"), true, QStringLiteral("0_0"), std::nullopt, false);
    monitor.shapeFailed(QStringLiteral("Thread"), QStringLiteral("HTTP 503"), QStringLiteral("0_0"), 2);
    Electric page(env, monitor);
    page.resize(900, 500);
    EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("debug-electric.row")).size(), 1);
    const QString counts = page.findChild<QLabel*>(QStringLiteral("debug-electric.counts"))->text();
    EXPECT_TRUE(counts.contains(QStringLiteral("1 failing")));
    // The label holds rich text, so the colour can be looked for by name in its markup.
    EXPECT_TRUE(counts.contains(Palette::red().name())) << "failing counts in the system red";
    // Each figure's value stands apart from its label, monospaced in the value colour.
    QStringList values;
    for (const QLabel* value : page.findChildren<QLabel*>(QStringLiteral("debug-electric.value"))) {
        values.append(value->text());
        EXPECT_EQ(value->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        EXPECT_EQ(value->font().pointSizeF(), Fonts::monospaced(11).pointSizeF()) << "sized as the other texts";
    }
    // The values come in the order of the figures. Those with nothing to report yet read never or
    // show a dash, and 0_0 is the offset passed in above.
    EXPECT_EQ(values, (QStringList{QStringLiteral("never"), QStringLiteral("\u2014"), QStringLiteral("0"),
                                   QStringLiteral("0_0"), QStringLiteral("\u2014"), QStringLiteral("\u2014")}));
    EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("debug-electric.no-events")));
    test::screenshotsLightAndDark(page, QStringLiteral("debug-electric"));
    page.findChild<QPushButton*>(QStringLiteral("debug-electric.clear"))->click();
    EXPECT_TRUE(monitor.events().empty());
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("debug-electric.no-events")));
    // Clearing empties the log and leaves the shapes alone: the failing shape keeps its row.
    EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("debug-electric.row")).size(), 1);
}

// Each shape's block is followed by a rule, with no gap between them; the log's head line sits 2
// over its message and its entries 8 apart, under a rule below the log's header.
TEST_F(DebugInspectorTest, TheElectricPageSpacesItsListsAsDrawn)
{
    test::TestClock clock;
    ElectricSyncMonitor monitor(clock);
    // Each shape is started once and fails once, and the log is expected to hold two entries, so a
    // start adds none.
    for (const QString& id : {QStringLiteral("Asset"), QStringLiteral("Thread")}) {
        monitor.shapeStarted(id, id, true, QStringLiteral("0_0"), std::nullopt, false);
        monitor.shapeFailed(id, QStringLiteral("HTTP 503"), QStringLiteral("0_0"), 1);
    }
    Electric page(env, monitor);
    page.resize(1000, 600);
    page.show();
    QApplication::processEvents();
    // Puts the rectangles of widgets with different parents into the page's coordinates, so they
    // can be compared directly.
    const auto at = [&page](const QWidget* widget) { return QRect(widget->mapTo(&page, QPoint()), widget->size()); };
    const auto blocks = page.findChildren<QWidget*>(QStringLiteral("debug-electric.row"));
    ASSERT_EQ(blocks.size(), 2);
    const QLayout* list = blocks[0]->parentWidget()->layout();
    // Takes the layout item right after the first block. A spacer there would have no widget, and
    // the check below would catch it.
    const QWidget* rule = list->itemAt(list->indexOf(blocks[0]) + 1)->widget();
    ASSERT_NE(rule, nullptr);
    const QRect first = at(blocks[0]);
    const QRect second = at(blocks[1]);
    // The badge has no name of its own to search for; it is taken as the first label in the block,
    // so adding a label ahead of it would change what is measured.
    const auto badge = blocks[0]->findChild<QLabel*>();
    const QLabel* id = nullptr;
    for (const QLabel* label : blocks[0]->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Asset"))
            id = label;
    ASSERT_NE(id, nullptr);

    const auto entries = page.findChildren<QWidget*>(QStringLiteral("debug-electric.event"));
    ASSERT_EQ(entries.size(), 2);
    // The labels of an entry are expected in this order: the head line first, then the message.
    const auto lines = [&](const QWidget* entry) { return entry->findChildren<QLabel*>(); };
    ASSERT_EQ(lines(entries[0]).size(), 2);
    const QRect head = at(lines(entries[0])[0]);
    const QRect message = at(lines(entries[0])[1]);
    const QRect next = at(entries[1]);
    const QWidget* events = entries[0]->parentWidget();
    const auto* copy = page.findChild<QPushButton*>(QStringLiteral("debug-electric.copy"));
    const QWidget* rightPane = copy->parentWidget();
    // The rule is unnamed too, so it is found by its shape and place: a direct child of the pane,
    // 1 high, below the copy button.
    const QWidget* headerRule = nullptr;
    for (const QWidget* widget : rightPane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget->height() == 1 && at(widget).top() > at(copy).bottom())
            headerRule = widget;
    ASSERT_NE(headerRule, nullptr) << "a rule under the log's header";
    // QScrollArea puts its content inside a viewport, so the scroll area is two parents up from
    // the entries' container.
    const QRect eventsScroll = at(events->parentWidget()->parentWidget());

    // QRect::bottom() and right() name the last pixel inside, so touching neighbours differ by
    // one: a block with top 0 and height 40 has bottom 39, and the rule under it must start at 40.
    // The + 1 in the gap checks makes up for the same thing.
    const Look looks[] = {
        {"a 1-high rule after the first block", rule->height() == 1 && at(rule).top() == first.bottom() + 1},
        {"the next block right under the rule", second.top() == at(rule).bottom() + 1},
        {"the blocks span the list", first.left() == at(blocks[0]->parentWidget()).left()},
        {"the badge 8 before the id", at(id).left() - (at(badge).right() + 1) == 8},
        {"the log right under its header's rule", eventsScroll.top() == at(headerRule).bottom() + 1},
        {"the log padded 8", head.left() - at(events).left() == 8 && head.top() - at(events).top() == 8},
        {"the message 2 under its head line", message.top() - (head.bottom() + 1) == 2},
        {"the next entry 8 under the message", next.top() - (message.bottom() + 1) == 8},
    };
    for (const Look& look : looks)
        EXPECT_TRUE(look.holds) << look.what;
    test::screenshotsLightAndDark(page, QStringLiteral("debug-electric-spacing"));
}

} // namespace
} // namespace keldra
