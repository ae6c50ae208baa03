/*
 * Drives the memories list pane from the outside and checks what the user would see, what the
 * account database holds and what the backend was asked. Most fixture tests write rows, call
 * showListing to build the view and wait for the observation, then act through mouse events, menu
 * actions or dialog buttons. Those tests share one AppState, through which the fixture and the
 * pane reach the same MemoriesViewModel. The order matters: rows go in before the listing, because
 * showListing waits for an exact number of memories. A few tests skip the database and call the
 * row, model or text functions directly.
 */
#include "app/AccountState.h"
#include "auth/LocalWork.h"
#include "core/AppStorageRoots.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "core/Console.h"
#include "memories/views/MemoryListQuery.h"
#include "imports/ImportCoordinator.h"
#include "memories/MemoriesViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoriesListDelegate.h"
#include "memories/views/MacMemoriesListModel.h"
#include "memories/views/MacMemoriesListView.h"
#include "ui/MacMenuItemLabel.h"
#include "memories/views/MacMemoryCategoryMenu.h"
#include "memories/views/MacMemoryRow.h"
#include "memories/views/RecordingPulseModifier.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/TranscriptRecord.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"
#include "ui/MacBulkTrashConfirmModifier.h"
#include "ui/MacNavFilterSet.h"
#include "ui/MacPinnedGroupHeader.h"
#include "ui/MacSectionHeader.h"
#include "ui/MotionPreference.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimeZone>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// Midday, so that rows a few minutes older still fall on the same day whenever the suite runs.
const test::TestClock middayClock{Timestamp{std::chrono::seconds(1'749'988'800)}};

// Later rows of one write are a minute older each, so that the list's newest-first order is known.
QString daysAgo(int days, int position)
{
    // The day offset picks the section and the position only orders rows inside it. With days 400
    // and position 2 the date is 400 days and two minutes before the test clock.
    return timestamp::toQDateTime(middayClock.now()).addDays(-days).addSecs(-60 * position).toString(Qt::ISODateWithMs);
}

// One memory to be written, with defaults that make it an ordinary meeting without summary or
// star. Its place in the list given to write is significant, since it sets how many minutes the
// row is moved back.
struct Row {
    const char* id;
    const char* name;
    int daysAgo;
    const char* captureType = "meeting-notes";
    const char* summary = "";
    bool isFavorite = false;
};

// Flattens a menu to its visible texts, with a dash for each separator, so that one comparison
// covers entries, order and grouping. An entry with a submenu contributes only its own text.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Looks an entry up by object name, so a test keeps working when the visible text carries a count.
// It searches only the menu's own entries, so a submenu has to be passed in itself. Callers that
// use the result without a check rely on the entry being there.
QAction* actionNamed(const QMenu& menu, const QString& name)
{
    for (QAction* action : menu.actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// The memories pane over a real account database and the stand-in, with the rows it lists.
class MacMemoriesListViewTest : public ::testing::Test {
protected:
    // Gives each test a database named after it, so rows written by one test cannot appear in
    // another's list.
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QStringLiteral("memories-list.test/") + QString::fromLatin1(test->name());
        // A database left by an earlier run would add its rows to the counts, so it is removed
        // before the new one is opened. Removal may throw when there is none, and that is the
        // normal case on a first run.
        try {
            AppDatabase::removeDatabase(name);
        } catch (const std::exception&) {
            // Not made yet.
        }
        database = std::make_shared<AppDatabase>(name);
        imports.setAccount(QStringLiteral("demo-user"));
        // Without animation every change is complete when the call returns.
        MotionPreference::shared().setOverride(true);
    }

    // The view goes before the model it displays is reset. The appearance and motion overrides
    // live in process-wide objects, so they are cleared here or they would carry over into the
    // next test.
    void TearDown() override
    {
        view.reset();
        model().reset();
        Appearance::shared().setOverride(std::nullopt);
        MotionPreference::shared().setOverride(std::nullopt);
    }

    // Looks the model up through appState on each call, so what a test sets here is what the pane
    // shows.
    MemoriesViewModel& model() { return MemoriesViewModel::shared(appState); }

    // Inserts all rows in one database write. The position runs on across days, so a row's minute
    // offset depends on its place in the whole list and not within its section.
    void write(const std::vector<Row>& rows)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            int position = 0;
            for (const Row& row : rows) {
                TranscriptRecord record;
                record.id = QString::fromLatin1(row.id);
                record.name = QString::fromUtf8(row.name);
                record.date = daysAgo(row.daysAgo, position++);
                record.captureType = QString::fromLatin1(row.captureType);
                record.summary = QString::fromUtf8(row.summary);
                record.isFavorite = row.isFavorite;
                // The same creation and update times on all rows leave the date as the only time
                // that can tell them apart in the ordering.
                record.createdAt = QStringLiteral("2026-01-01 09:00:00");
                record.updatedAt = QStringLiteral("2026-01-01 09:00:00");
                record.insert(db);
            }
        });
    }

    // Reads one stored value as text, so a boolean column compares with "1" or "0". A missing row
    // and a NULL value both give nullopt and cannot be told apart by the caller.
    std::optional<QString> column(const char* name, const QString& id)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<QString> {
            // Only values can be bound to a placeholder, so the column name is joined into the
            // statement as a quoted identifier, while the id is bound.
            SQLite::Statement select(db, std::string("SELECT \"") + name + "\" FROM transcript WHERE id = ?");
            select.bind(1, id.toStdString());
            if (!select.executeStep() || select.getColumn(0).isNull())
                return std::nullopt;
            return QString::fromStdString(select.getColumn(0).getString());
        });
    }

    // Shows the pane and lists the rows written so far, as the account's observation would.
    MacMemoriesListView& showListing(std::size_t visible)
    {
        // The pane gets the same fixed clock that dated the rows. With the real time, "today" and
        // "yesterday" would no longer match the day offsets given to write.
        view = std::make_unique<MacMemoriesListView>(MacMemoriesListView::Inputs{
            appState, [this] { return backend.sharedClient(); }, {}, &imports, &middayClock});
        view->resize(420, 720);
        view->show();
        // The model needs its database before observing starts, since the observation reads from
        // it.
        model().setDatabase(database);
        model().startObserving();
        // Waiting for the end of loading as well as for the count matters when no rows are
        // expected: an empty list that is still loading would otherwise satisfy showListing(0) at
        // once. On a timeout the failure is recorded and the test goes on.
        EXPECT_TRUE(waitUntil([&] { return !model().isLoading() && model().memories().size() == visible; }));
        return *view;
    }

    // Lists section headers and memories together in display order, as the view's own model gives
    // them. The row of the empty state has no identifier and appears as an empty string.
    QStringList rowIdentifiers() const
    {
        QStringList identifiers;
        const QAbstractItemModel& rows = *view->listView()->model();
        for (int row = 0; row < rows.rowCount(); ++row)
            identifiers << rows.index(row, 0).data(Qt::UserRole).toString();
        return identifiers;
    }

    // A click on the memory's card, as the mouse gives it, with the modifier keys held.
    void clickRow(const QString& id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QListView& list = *view->listView();
        // The row number counts section headers too, so it has to be looked up by id and cannot be
        // taken from the order of writing.
        const QModelIndex index = list.model()->index(view->rows().rowOf(id), 0);
        // Scrolling comes before the rectangle is read, because visualRect is relative to the
        // viewport and changes with the scroll position.
        list.scrollTo(index);
        const QPointF point = list.visualRect(index).center();
        // An item view takes its mouse input on the viewport, so both halves of the click go
        // there. By Qt's convention the button being released is no longer among the held buttons,
        // hence NoButton on the release.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, list.viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
            QApplication::sendEvent(list.viewport(), &event);
        }
    }

    // Supplies a path for the dropped file in the import test.
    QTemporaryDir folder;
    QTemporaryDir storage;
    std::shared_ptr<AppDatabase> database;
    test::TestBackend backend;
    AppState appState;
    // Member order counts from here on: roots is built from storage, and imports from roots and
    // localWork, so each must be declared after what it uses.
    AppStorageRoots roots{storage.filePath(QStringLiteral("support/")), storage.filePath(QStringLiteral("caches/"))};
    LocalWork localWork;
    ImportCoordinator imports{roots, localWork};
    // Declared last, so that even without TearDown the view would be destroyed before the state,
    // backend and coordinator it was given.
    std::unique_ptr<MacMemoriesListView> view;
};

TEST_F(MacMemoriesListViewTest, MemoriesAreListedInRecencySectionsUnderAPinnedHeader)
{
    // The second memory of today is written last, at position 3, so the test also shows that
    // sections gather rows by date and not by order of writing.
    write({{"m-today", "Design review", 0}, {"m-yesterday", "Budget sync", 1}, {"m-old", "Kickoff", 400},
           {"m-today-2", "Hiring loop", 0}});
    MacMemoriesListView& list = showListing(4);

    const QStringList identifiers = rowIdentifiers();
    // Four memories and three headers make seven rows.
    ASSERT_EQ(identifiers.size(), 7);
    EXPECT_EQ(identifiers.mid(0, 3),
              (QStringList{"memories-section-today", "memory-row-m-today", "memory-row-m-today-2"}));
    EXPECT_EQ(identifiers.mid(3, 2), (QStringList{"memories-section-yesterday", "memory-row-m-yesterday"}));
    EXPECT_TRUE(identifiers[5].startsWith("memories-section-year-")) << identifiers[5].toStdString();
    EXPECT_EQ(identifiers[6], "memory-row-m-old");

    // Seven rows fit in the tall pane: no scroll bar until the pane is too low for them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Layout requests are posted and not handled at once, so they are delivered before the scroll
    // bar is looked at; otherwise its state could still belong to the earlier size.
    EXPECT_FALSE(list.listView()->verticalScrollBar()->isVisibleTo(&list));

    // Scrolled past its header, a section keeps it pinned at the top; at the end the last one is.
    list.resize(420, 260);
    QApplication::processEvents();
    EXPECT_TRUE(list.listView()->verticalScrollBar()->isVisibleTo(&list));
    // At the very top the section's real header is in place, so a pinned copy would show the title
    // twice.
    EXPECT_FALSE(list.pinnedHeader()->header()->isVisible());
    list.listView()->verticalScrollBar()->setValue(20);
    ASSERT_TRUE(list.pinnedHeader()->header()->isVisible());
    EXPECT_EQ(list.pinnedHeader()->header()->shownTitle(), "TODAY");
    // At the end the section of the 400-day-old memory is on top, and it holds a single memory,
    // hence the count of 1.
    list.listView()->verticalScrollBar()->setValue(list.listView()->verticalScrollBar()->maximum());
    EXPECT_EQ(list.pinnedHeader()->header()->countText(), "1");
    EXPECT_NE(list.pinnedHeader()->header()->shownTitle(), "TODAY");
}

TEST_F(MacMemoriesListViewTest, SearchIgnoresCaseAndMarksWhatItFound)
{
    write({{"m-cafe", "Café planning", 0}, {"m-notes", "Weekly sync", 0, "meeting-notes", "Met at the CAFE again"},
           {"m-other", "Roadmap", 0}});
    MacMemoriesListView& list = showListing(3);

    // The blanks around the word are ignored. "cafe" then finds "CAFE" in the summary of m-notes
    // but not "Café" in the title of m-cafe.
    list.setSearchText(QStringLiteral("  cafe "));
    std::vector<QString> shown;
    for (const MemoryItem& item : list.filteredMemories())
        shown.push_back(item.id);
    EXPECT_EQ(shown, (std::vector<QString>{"m-notes"})) << "the accent is part of what is looked for";

    // The rows mark what the filter found, as drawn, and nothing the filter passed over.
    const auto marked = [](const QTextDocument& document) {
        QString marks;
        // A cursor reports the format of the character before it, so position 1 describes the
        // first character. characterCount includes the closing paragraph separator, which is why
        // the loop ends one short of it.
        for (int at = 1; at <= document.characterCount() - 1; ++at) {
            QTextCursor cursor(const_cast<QTextDocument*>(&document));
            cursor.setPosition(at);
            marks += cursor.charFormat().hasProperty(QTextFormat::BackgroundBrush) ? u'^' : u' ';
        }
        // Trailing blanks are dropped so that a text without any mark gives an empty string,
        // whatever its length.
        while (marks.endsWith(u' '))
            marks.chop(1);
        return marks;
    };
    const MemoryItem& cafe = *std::find_if(model().memories().begin(), model().memories().end(),
                                           [](const MemoryItem& item) { return item.id == "m-cafe"; });
    const MemoryItem& notes = *std::find_if(model().memories().begin(), model().memories().end(),
                                            [](const MemoryItem& item) { return item.id == "m-notes"; });
    // Each case names the text to draw, the query and the expected marks. In "Met at the CAFE
    // again" eleven characters come before the find, so eleven blanks precede four marks; in
    // "Weekly sync" it is seven.
    const struct {
        const MemoryItem& item;
        bool snippet;
        const char* query;
        QString marks;
    } rows[] = {
        {cafe, false, " cafe ", QString()},
        {cafe, false, "CAFÉ", QStringLiteral("^^^^")},
        {notes, true, "cafe", QString(11, u' ') + QStringLiteral("^^^^")},
        {notes, false, "SYNC", QString(7, u' ') + QStringLiteral("^^^^")},
    };
    for (const auto& row : rows) {
        // The drawing options hold only a pointer to the query, so the query has to live until the
        // document is built.
        const MemoryListQuery query(QString::fromUtf8(row.query));
        QTextDocument document;
        if (row.snippet)
            MacMemoryRow::buildSnippet(row.item, {.search = &query}, false, document);
        else
            MacMemoryRow::buildTitle(row.item, {.search = &query}, false, document);
        EXPECT_EQ(marked(document), row.marks) << row.query;
        // The filter and the marking must agree: a text matches exactly when something in it is
        // marked. If they differed, a row could be listed with no visible reason.
        EXPECT_EQ(query.matches(row.snippet ? row.item.snippet : row.item.title), !row.marks.isEmpty()) << row.query;
    }
    // Finds are counted in the text's own units, also where lowering a character changes its form.
    EXPECT_EQ(MemoryListQuery(QString::fromUtf8("\xF0\x90\x90\xA8" "b")).ranges(QString::fromUtf8("a\xF0\x90\x90\x80" "b b")),
              (QList<TextRange>{{1, 3}}));

    list.setSearchText(QStringLiteral("zzz"));
    // With nothing found, the list holds one row, the empty state, whose identifier is empty.
    ASSERT_EQ(rowIdentifiers(), QStringList{QString()});
    // A search made only of white space counts as no search, so all three memories return.
    list.setSearchText(QStringLiteral(" \n "));
    EXPECT_EQ(list.filteredMemories().size(), 3u);
}

TEST_F(MacMemoriesListViewTest, EmptyStateNamesWhatFilteredEverythingOut)
{
    const MemoryCategory standups = MemoryCategory::ofType(MemoryType::standup);
    const MemoryCategory notes = MemoryCategory::ofType(MemoryType::textNote);
    // The inputs that choose the empty state's two lines, with the wording expected for them.
    struct Case {
        const char* name;
        bool hasMemories;
        MemoryCategory category;
        bool favoritesOnly;
        const char* search;
        const char* title;
        const char* subtitle;
    };
    // Having no memories at all wins over every filter, as the first case shows with all three
    // set. After that the title follows the category, while the subtitle depends on whether
    // favourites or a non-blank search is active. A search of " " therefore still reads "You have
    // none of these yet."
    const Case cases[] = {
        {"no memories at all", false, standups, true, "x", "No memories yet", "Start capturing to build your memory."},
        {"a type and favourites", true, standups, true, "", "No stand-ups", "Nothing matches your search."},
        {"a type and a search", true, standups, false, "plan", "No stand-ups", "Nothing matches your search."},
        {"a type alone", true, standups, false, " ", "No stand-ups", "You have none of these yet."},
        {"text notes", true, notes, false, "", "No text notes", "You have none of these yet."},
        {"favourites only", true, MemoryCategory::all(), true, "", "No matching memories",
         "Nothing matches your search."},
        {"a search", true, MemoryCategory::all(), false, "plan", "No matching memories",
         "Nothing matches your search."},
        {"blank search", true, MemoryCategory::all(), false, " \n", "No matching memories",
         "You have none of these yet."},
    };
    for (const Case& c : cases) {
        const QString search = QString::fromLatin1(c.search);
        // The title is given neither the search nor the favourites switch, and the subtitle is not
        // given the category, so each line can be checked on its own.
        EXPECT_EQ(MacMemoriesListView::emptyTitle(c.hasMemories, c.category), c.title) << c.name;
        EXPECT_EQ(MacMemoriesListView::emptySubtitle(c.hasMemories, c.favoritesOnly, search), c.subtitle) << c.name;
    }
}

TEST(MacMemoriesListModelTest, TheEmptyStateReadsBothItsLines)
{
    MacMemoriesListModel model;
    // The row is set by hand, so the two accessible texts are checked without a view or a
    // database.
    model.setRows({MemoriesEmptyRow{QStringLiteral("No memories yet"), QStringLiteral("Start capturing to build your memory.")}});
    const QModelIndex empty = model.index(0);
    EXPECT_EQ(empty.data(Qt::AccessibleTextRole).toString(), "No memories yet");
    EXPECT_EQ(empty.data(Qt::AccessibleDescriptionRole).toString(), "Start capturing to build your memory.");
}

TEST_F(MacMemoriesListViewTest, ClicksOpenOrSelectAndTheBulkTrashAsksFirst)
{
    write({{"m-1", "One", 0}, {"m-2", "Two", 0}, {"m-3", "Three", 0}, {"m-4", "Four", 0}});
    MacMemoriesListView& list = showListing(4);

    // A plain click opens the memory in a tab. The check that a tab is active comes first because
    // the next lines read through it.
    clickRow("m-2");
    ASSERT_TRUE(appState.activeTab());
    EXPECT_EQ(appState.activeTab()->itemId, "m-2");
    EXPECT_EQ(appState.activeTab()->section, MacSection::memories);

    // Control adds without opening; Shift spans from the anchor; the current memory stays marked.
    clickRow("m-4", Qt::ControlModifier);
    // The open memory m-2 is not drawn into the selection: Control starts it with m-4 alone.
    EXPECT_EQ(list.selectedIds(), (QSet<QString>{"m-4"}));
    // The rows stand in the order m-1 to m-4 and the anchor is m-4, so the span up to m-3 covers
    // exactly two.
    clickRow("m-3", Qt::ShiftModifier);
    EXPECT_EQ(list.selectedIds(), (QSet<QString>{"m-3", "m-4"}));
    EXPECT_EQ(appState.activeTab()->itemId, "m-2");

    // A memory outside the selection keeps its own menu; one inside gets the bulk menu.
    QMenu own;
    list.buildContextMenu("m-1", own);
    EXPECT_EQ(actionTexts(own).first(), "Open in New Tab");
    QMenu bulk;
    list.buildContextMenu("m-3", bulk);
    ASSERT_NE(actionNamed(bulk, "multi-select-trash"), nullptr);
    EXPECT_EQ(actionNamed(bulk, "multi-select-trash")->text(), "Trash 2 Items");

    // Hidden by a filter, the selected memories still count and go.
    list.setSearchText(QStringLiteral("Three"));
    // The bulk menu was built before the search was set. By now only m-3 is listed, yet the dialog
    // must still speak of two items.
    actionNamed(bulk, "multi-select-trash")->trigger();
    QMessageBox* confirm = list.bulkTrash().dialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Move 2 Items to Trash?");
    list.bulkTrash().confirm();
    // The selection is cleared as soon as the user confirms, while the shrinking of the model's
    // list is waited for.
    EXPECT_TRUE(list.selectedIds().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return model().memories().size() == 2; }));
    // The search for "Three" is still set and the remaining memories are "One" and "Two", so
    // nothing is listed.
    EXPECT_EQ(list.filteredMemories().size(), 0u);
}

TEST_F(MacMemoriesListViewTest, AMemorysMenuReachesTheModel)
{
    write({{"m-call", "Customer call", 0}, {"m-note", "Groceries", 0, "text-note"}});
    MacMemoriesListView& list = showListing(2);

    QMenu note;
    list.buildContextMenu("m-note", note);
    // A text note gets no entries for regenerating a summary or transcribing again, while the
    // meeting below has both in a group of their own.
    EXPECT_EQ(actionTexts(note), (QStringList{"Open in New Tab", "-", "Favorite", "Rename...", "Set Workspace",
                                               "Copy Link", "Share", "-", "Trash"}));
    // Icons have no comparison of their own, so both are drawn at the same size and compared as
    // images.
    const auto drawn = [](const QAction* action) { return action->icon().pixmap(QSize(14, 14)).toImage(); };
    QMenu reference;
    EXPECT_EQ(drawn(actionNamed(note, "memory-trash")),
              drawn(MacMenuItemLabel{"Trash", "trash", true}.addTo(reference)))
        << "Trash is a destructive entry";

    QMenu call;
    list.buildContextMenu("m-call", call);
    EXPECT_EQ(actionTexts(call).mid(0, 5),
              (QStringList{"Open in New Tab", "-", "Regenerate Summary", "Retranscribe", "-"}));

    // The stored value is read straight after the click, so the write has to be finished when
    // trigger returns.
    actionNamed(call, "memory-favorite")->trigger();
    EXPECT_EQ(column("isFavorite", "m-call"), "1");

    // Retranscribing is handed over as a pending action under the memory's id, and the memory's
    // tab is opened along with it.
    actionNamed(call, "memory-retranscribe")->trigger();
    EXPECT_EQ(appState.account().pendingMemoryActions().at("m-call"), AppState::MacMemoryAction::retranscribe);
    EXPECT_EQ(appState.activeTab()->itemId, "m-call");

    const qsizetype tabs = appState.tabs().size();
    actionNamed(note, "memory-open-in-new-tab")->trigger();
    EXPECT_EQ(appState.tabs().size(), tabs + 1);
    EXPECT_EQ(appState.activeTab()->itemId, "m-note");

    actionNamed(call, "memory-copy-link")->trigger();
    // Only the end of the link is compared, so the test does not depend on the host in front of
    // it.
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("/app/memories/m-call"));

    // Rename asks for the name and writes the row with the text as typed.
    actionNamed(call, "memory-rename")->trigger();
    ASSERT_NE(list.renameDialog(), nullptr);
    auto* field = list.renameDialog()->findChild<QLineEdit*>("memory-rename-title");
    EXPECT_EQ(field->text(), "Customer call");
    // The leading blanks are there on purpose: the stored name must keep them.
    field->setText(QStringLiteral("  Renewal call"));
    list.renameDialog()->findChild<QPushButton*>("memory-rename")->click();
    EXPECT_EQ(column("name", "m-call"), "  Renewal call");
    EXPECT_FALSE(list.renameTarget());

    // Trash asks first; Cancel keeps the memory, Trash hides it at once.
    actionNamed(note, "memory-trash")->trigger();
    ASSERT_NE(list.trashDialog(), nullptr);
    EXPECT_EQ(list.trashDialog()->informativeText(), "\"Groceries\" will be moved to the trash.");
    // Cancelling also clears the trash target, so the second trigger starts a fresh question.
    list.trashDialog()->findChild<QPushButton*>("memory-trash-confirm-cancel")->click();
    EXPECT_FALSE(list.trashTarget());
    EXPECT_EQ(model().memories().size(), 2u);
    actionNamed(note, "memory-trash")->trigger();
    list.trashDialog()->findChild<QPushButton*>("memory-trash-confirm-trash")->click();
    // The count is checked without waiting, because the memory must leave the list before the
    // backend has answered.
    EXPECT_EQ(model().memories().size(), 1u);
}

// The star and the menu of a row, as the user works them: the star through the list's delegate and
// the menu from a right-click on the row. Each marks the row, writes it, and asks the backend, with
// and without a search narrowing the list (the toggle rebuilds the rows the click came from).
TEST_F(MacMemoriesListViewTest, ARowsStarAndMenuMarkTheMemoryAndAskTheBackend)
{
    write({{"m-1", "Design review", 0}, {"m-2", "Budget sync", 0}});
    MacMemoriesListView& list = showListing(2);
    QListView& rows = *list.listView();
    // Counts the requests sent so far for one memory. The total keeps growing, so a second toggle
    // of the same memory is recognised by the count reaching 2.
    const auto favoritePuts = [&](const QString& id) {
        return backend.server().requests("PUT", "/api/private/mobile/memories/" + id.toStdString() + "/favorite").size();
    };
    // Finds the star as the delegate would: from the row's rectangle to the card, to its content,
    // to the star's hit area. The index is looked up anew on each call, since a search changes the
    // row numbers.
    const auto clickStar = [&](const QString& id) {
        const QModelIndex index = rows.model()->index(list.rows().rowOf(id), 0);
        rows.scrollTo(index);
        const QRect card = MacMemoriesListDelegate::cardRect(rows.visualRect(index));
        const QPointF star = MacMemoryRow::starHitArea(MacMemoriesListDelegate::contentRect(card),
                                                       list.rows().memory(index), {})
                                 .center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, star, rows.viewport()->mapToGlobal(star), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(rows.viewport(), &event);
        }
    };
    // Reads the model and not the database. A memory that is not in the model also reads as not a
    // favourite.
    const auto isFavorite = [&](const QString& id) {
        for (const MemoryItem& item : model().memories())
            if (item.id == id)
                return item.isFavorite;
        return false;
    };
    const auto chooseFromRowMenu = [&](const QString& id, const char* name) {
        const QModelIndex index = rows.model()->index(list.rows().rowOf(id), 0);
        // The connection is made before the menu is requested and lasts for one signal only, so a
        // later call would not run this choice again. The lambda refers to name by reference, so
        // the signal has to arrive before this function returns.
        QObject::connect(&list, &MacMemoriesListView::contextMenuReady, &list, [&](QMenu* menu) {
            QAction* action = actionNamed(*menu, QString::fromLatin1(name));
            ASSERT_NE(action, nullptr);
            // Chosen once the menu is up, as a click on the item would.
            QTimer::singleShot(0, menu, [menu, action] {
                // The action runs first and the menu is closed afterwards, which ends the popup so
                // that the test can go on.
                action->trigger();
                menu->close();
            });
        }, Qt::SingleShotConnection);
        emit rows.customContextMenuRequested(rows.visualRect(index).center());
    };

    clickStar("m-1");
    EXPECT_TRUE(isFavorite("m-1"));
    EXPECT_EQ(column("isFavorite", "m-1"), "1");
    EXPECT_TRUE(waitUntil([&] { return favoritePuts("m-1") == 1; }));

    // With the search set, m-2 is the only memory listed, so its star is clicked in a list whose
    // rows have been rebuilt.
    list.setSearchText(QStringLiteral("budget"));
    ASSERT_EQ(list.filteredMemories().size(), 1u);
    clickStar("m-2");
    EXPECT_TRUE(isFavorite("m-2"));
    EXPECT_EQ(column("isFavorite", "m-2"), "1");
    EXPECT_TRUE(waitUntil([&] { return favoritePuts("m-2") == 1; }));

    chooseFromRowMenu("m-2", "memory-favorite");
    EXPECT_FALSE(isFavorite("m-2"));
    EXPECT_EQ(column("isFavorite", "m-2"), "0");
    EXPECT_TRUE(waitUntil([&] { return favoritePuts("m-2") == 2; }));
    // The last request is the one that took the star away, so its body must carry false.
    const std::string sent = backend.server().requests("PUT", "/api/private/mobile/memories/m-2/favorite").back().body;
    EXPECT_NE(sent.find("false"), std::string::npos) << sent;
}

// A memory trashed from the list takes its tab along once the backend has it in the trash; one
// the backend refuses comes back with its tab.
TEST_F(MacMemoriesListViewTest, TrashingAMemoryClosesTheTabThatShowsIt)
{
    backend.server().seedDemoShapes();
    // Only the next PATCH for mem-seed-0001 fails; the one for mem-today is answered as usual. One
    // run so covers both outcomes.
    backend.server().failNext("PATCH", "/api/private/adapter/transcript/mem-seed-0001",
                              test::scriptedReply(500, R"({"message":"Try later"})"));
    write({{"mem-today", "Morning priorities", 0, "text-note"}, {"mem-seed-0001", "Groceries", 0, "text-note"}});
    MacMemoriesListView& list = showListing(2);
    // Taken before the two tabs are opened, so the final count can be given relative to whatever
    // tabs were already there.
    const qsizetype before = appState.tabs().size();
    for (const char* id : {"mem-today", "mem-seed-0001"})
        appState.openTab(MacSection::memories, QString::fromLatin1(id), QStringLiteral("Memory"), MacViewHint::default_);
    const auto showing = [&](const QString& id) {
        return std::any_of(appState.tabs().begin(), appState.tabs().end(),
                           [&](const MacTab& tab) { return tab.itemId == id; });
    };
    // Both memories are trashed before either answer is waited for, so the two requests may be
    // under way together.
    for (const char* id : {"mem-today", "mem-seed-0001"}) {
        QMenu menu;
        list.buildContextMenu(QString::fromLatin1(id), menu);
        actionNamed(menu, "memory-trash")->trigger();
        list.trashDialog()->findChild<QPushButton*>("memory-trash-confirm-trash")->click();
    }
    EXPECT_TRUE(waitUntil([&] { return !showing(QStringLiteral("mem-today")); }));
    // Each confirmed trash hides its memory, so a count of one is the refused memory being listed
    // again.
    EXPECT_TRUE(waitUntil([&] { return model().memories().size() == 1u; }));
    EXPECT_TRUE(showing(QStringLiteral("mem-seed-0001"))) << "the refused trash keeps its tab";
    EXPECT_EQ(appState.tabs().size(), before + 1);
}

TEST_F(MacMemoriesListViewTest, AMemorysMenuSharesItThroughItsShareSubmenu)
{
    write({{"m-call", "Customer call", 0}});
    MacMemoriesListView& list = showListing(1);
    QMenu menu;
    list.buildContextMenu("m-call", menu);
    QAction* share = actionNamed(menu, "memory-share");
    ASSERT_NE(share, nullptr);
    // The entry's submenu is checked before its texts are read through it.
    ASSERT_NE(share->menu(), nullptr);
    EXPECT_EQ(actionTexts(*share->menu()), (QStringList{"Email", "Copy as rich text", "Copy as markdown", "Copy as plain text",
                                                        "Copy transcript", "-", QStringLiteral("Other\u2026")}));

    // Without the account's database there is nothing to share: the clipboard keeps what it held.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // showListing hands the database to the model alone, so the share action has none to read
    // from. The text put on the clipboard beforehand shows whether anything was copied.
    actionNamed(*share->menu(), "memory-share-markdown")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(MacMemoriesListViewTest, TheCategoryMenuCountsEachTypeAndFiltersThisTabOnly)
{
    // The first two rows keep the default capture type, which the menu counts under "Meetings".
    write({{"m-a", "Sync A", 0}, {"m-b", "Sync B", 0}, {"m-s", "Standup", 0, "standup"}, {"m-n", "Note", 0, "text-note"}});
    MacMemoriesListView& list = showListing(4);

    MacMemoryCategoryMenu& menu = *list.categoryMenu();
    EXPECT_EQ(menu.labelText(), "All");
    QMenu entries;
    menu.buildMenu(entries);
    // The text note counts under "All" but has no entry of its own: its type has no context pack.
    EXPECT_EQ(actionTexts(entries), (QStringList{"All  4", "Meetings  2", "Stand-ups  1"}));

    actionNamed(entries, "meeting")->trigger();
    // Choosing an entry changes the label to the type and its count, where "All" stands without a
    // number.
    EXPECT_EQ(menu.labelText(), "Meetings \u00B7 2");
    // The choice is kept in the state of the active tab's session and not in the view, so
    // switching tabs also switches the filter.
    EXPECT_EQ(appState.activeTabSession()->state<MemoryTabState>().category(), MemoryCategory::ofType(MemoryType::meeting));
    EXPECT_EQ(list.filteredMemories().size(), 2u);

    // Another tab keeps its own choice.
    appState.openTab(MacSection::memories, QStringLiteral("m-s"), QStringLiteral("Standup"), MacViewHint::default_);
    // The list reads its category from whichever tab is active. The new tab has made no choice, so
    // all four memories are listed again.
    EXPECT_EQ(list.category(), MemoryCategory::all());
    EXPECT_EQ(list.filteredMemories().size(), 4u);
    EXPECT_EQ(menu.labelText(), "All");
}

TEST_F(MacMemoriesListViewTest, TheMemoryBeingRecordedShowsItsLiveRow)
{
    write({{"m-live", "Standup notes", 0}, {"m-done", "Retro", 0}});
    MacMemoriesListView& list = showListing(2);
    EXPECT_FALSE(list.pulse().isPulsing());

    // The row becomes live once a recording is running and the account names its transcript; here
    // both are set before the pulse is checked.
    appState.startRecording(std::nullopt);
    appState.account().setActiveTranscriptId(QStringLiteral("m-live"));
    EXPECT_TRUE(list.pulse().isPulsing());
    // No row was clicked, so the current memory comes from the recording itself.
    EXPECT_EQ(list.currentMemoryId(), "m-live");

    const QModelIndex live = list.rows().index(list.rows().rowOf("m-live"));
    // Moving the animation to a fixed time samples the pulse at a known point, without waiting for
    // it to run there.
    list.pulse().animation().setCurrentTime(900);
    EXPECT_NEAR(list.pulse().scale(), 1.3, 0.01);
    EXPECT_NEAR(list.pulse().opacity(), 0.5, 0.01);
    // While recording, the row is read out with the live texts in place of the memory's own title.
    EXPECT_EQ(MacMemoryRow::accessibleText(list.rows().memory(live), {.isLiveRecording = true}),
              "Recording\u2026, Transcribing audio in real-time\u2026");
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        test::saveScreenshot(list, dark ? "memories-list-recording-dark" : "memories-list-recording-light");
    }

    // Once the recording is over, the row is an ordinary one and the pulse rests.
    appState.account().setActiveTranscriptId(std::nullopt);
    EXPECT_FALSE(list.pulse().isPulsing());
}

TEST_F(MacMemoriesListViewTest, FilesDroppedOnThePaneAreImported)
{
    MacMemoriesListView& list = showListing(0);
    QMimeData data;
    // One local file and one web address are dropped together. The drop is accepted because of the
    // file, and the address adds no import.
    data.setUrls({QUrl::fromLocalFile(folder.filePath("Board meeting.m4a")), QUrl("https://example.com/x.m4a")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &drop);

    // The file is never created on disk, so the item is listed from its path alone. Its title is
    // the file name without the extension.
    ASSERT_EQ(imports.items().size(), 1u);
    EXPECT_EQ(imports.items().front().title, "Board meeting");
    EXPECT_EQ(imports.items().front().sourceName, "Board meeting.m4a");
}

TEST_F(MacMemoriesListViewTest, TheSkeletonShowsUntilTheFirstMemoriesArrive)
{
    // There is no client, database or import coordinator here, and the view is never shown; the
    // test moves the model from state to state by hand.
    view = std::make_unique<MacMemoriesListView>(MacMemoriesListView::Inputs{appState, {}, {}, nullptr});
    model().setLoading(true);
    EXPECT_EQ(view->content(), MacMemoriesListView::Content::skeleton);
    MemoryItem item;
    item.id = QStringLiteral("m-1");
    item.title = QStringLiteral("First");
    // Loading is not switched off by the test, so the arrival of memories has to be enough to
    // replace the skeleton with the list.
    model().setMemories({item});
    EXPECT_EQ(view->content(), MacMemoriesListView::Content::list);
}

TEST_F(MacMemoriesListViewTest, WithoutTheAccountsDatabaseTheObservationWaits)
{
    // Capturing starts before the view exists, so no line it prints can be missed.
    test::OutputCapture output;
    // This provider returns no database, so showing the view must report that and leave the
    // observation unstarted.
    view = std::make_unique<MacMemoriesListView>(MacMemoriesListView::Inputs{appState, {}, [] { return nullptr; }, nullptr});
    view->show();
    EXPECT_EQ(output.linesStartingWith("[MacMemoriesListView] "),
              (QStringList{"[MacMemoriesListView] task(id:) fired \u2014 hasDb=false, observationTask already running=0 items",
                           "[MacMemoriesListView] task(id:) \u2014 database is nil, skipping startObserving"}));
    EXPECT_FALSE(model().isObserving());
}

// A snippet shows at most three lines, so a longer one makes the row no taller.
TEST(MacMemoryRowTest, ALongSnippetTakesThreeLinesWhateverItsLength)
{
    const QString sentence = QStringLiteral("The launch plan needs three more reviews before Friday, and the venue is open. ");
    MemoryItem item;
    item.id = QStringLiteral("m-1");
    item.title = QStringLiteral("Planning");
    // Three copies must already fill three lines at this width, since their height is the
    // yardstick. If they took only two, the longer text would come out taller and the comparison
    // below would fail.
    item.snippet = sentence.repeated(3);
    const int three = MacMemoryRow::heightForWidth(item, {}, 280);
    item.snippet = sentence.repeated(6);
    EXPECT_EQ(MacMemoryRow::heightForWidth(item, {}, 280), three);
    item.snippet = QStringLiteral("Short.");
    // A one-line snippet must be lower, which rules out a row that reserves three lines for any
    // text.
    EXPECT_LT(MacMemoryRow::heightForWidth(item, {}, 280), three);
}

// A row's date reads in the user's locale and zone: the medium date style and the short time style.
TEST(MacMemoryRowTest, TheDateTakesTheLocalesMediumDateAndShortTime)
{
    // One fixed instant is used for all cases, so differences in the result come only from the
    // zone and the locale.
    const Timestamp instant = timestamp::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 30), QTimeZone("UTC")));
    struct DateCase {
        QByteArray zone;
        QLocale locale;
        QString expected;
    };
    // Tokyo is nine hours ahead of UTC, so 14:30 becomes 23:30 on the same day. The English texts
    // have a narrow no-break space before PM, which an ordinary space would not match.
    const DateCase cases[] = {
        {"UTC", QLocale(QLocale::English, QLocale::UnitedStates), QString::fromUtf8("Mar 5, 2025, 2:30\u202FPM")},
        {"Asia/Tokyo", QLocale(QLocale::English, QLocale::UnitedStates), QString::fromUtf8("Mar 5, 2025, 11:30\u202FPM")},
        {"UTC", QLocale(QLocale::German, QLocale::Germany), QStringLiteral("05.03.2025, 14:30")},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(MacMemoryRow::dateText(instant, QTimeZone(c.zone), c.locale), c.expected)
            << c.zone.constData() << " " << c.locale.name().toStdString();
}

TEST_F(MacMemoriesListViewTest, Screenshots)
{
    // The four rows bring different types, ages, a star, a row without a summary and text with
    // emphasis marks, so that one picture covers many row forms.
    write({{"m-1", "Design **review**", 0, "meeting-notes", "Agreed on the *new* onboarding flow and the launch date.", true},
           {"m-2", "Weekly 1:1", 1, "1-1-notes", "Talked about goals."}, {"m-3", "Groceries", 3, "text-note"},
           {"m-4", "Standup", 40, "standup", "Blocked on review."}});
    MacMemoriesListView& list = showListing(4);
    // Opening a memory first puts the mark of the current row into the pictures.
    clickRow("m-2");
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QImage image = test::takeScreenshot(list, dark ? "memories-list-dark" : "memories-list-light");
        // This asserts only that something was drawn; the look itself is left to whoever views the
        // saved pictures.
        EXPECT_FALSE(test::isBlank(image));
    }
}

} // namespace
} // namespace keldra
