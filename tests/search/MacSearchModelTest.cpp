/*
 * Drives one search model through changes of catalog, people, query, scope, filters and selection,
 * and reads back what it shows and reports. The fixture hands the model a test clock and gathers
 * its logged events, so item ages and event lists are fixed for each test. Tests compare section
 * ids, whose order is the order on screen, and feed the model before asking for rows, since a
 * query or refresh rebuilds sections from the data set so far. The last test adds a test backend
 * and waits for its answers, while the others work on local data.
 */
#include "search/MacSearchModel.h"

#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;

class MacSearchModelTest : public ::testing::Test {
protected:
    MacSearchModelTest()
    {
        // The body runs after every member is built, so the logger may append to the events
        // declared after the model.
        model.setClock(clock);
        model.setLogger([this](const MacSearchEvent& event) { events.push_back(event); });
    }

    // The age is taken off the test clock's present, so a larger age makes an older item.
    // Subtitle-like texts stay empty; tests tell items apart by kind, id and title.
    MacBrowseItem entry(MacSearchResult::Kind kind, const QString& id, const QString& title, std::chrono::hours age = 1h)
    {
        return MacBrowseItem(kind, id, title, QString(), QString(), clock.now() - age);
    }

    // Reduces the sections to their ids in display order, so one comparison checks both which
    // sections exist and how they are ordered.
    QStringList sectionIds() const
    {
        QStringList ids;
        for (const MacSearchSection& section : model.sections())
            ids.append(section.id);
        return ids;
    }

    // Declared before the model, so it is built first and destroyed after it.
    test::TestClock clock;
    MacSearchModel model;
    std::vector<MacSearchEvent> events;
};

TEST_F(MacSearchModelTest, SectionsFollowTheQueryAndScope)
{
    // With no catalog and no query, the command section stands alone.
    EXPECT_EQ(sectionIds(), QStringList{QStringLiteral("command")});
    MacBrowseCatalog catalog;
    catalog.items = {entry(MacSearchResult::Kind::thread, QStringLiteral("t"), QStringLiteral("Budget Q3")),
                     entry(MacSearchResult::Kind::memory, QStringLiteral("m"), QStringLiteral("Budget sync")),
                     entry(MacSearchResult::Kind::chat, QStringLiteral("c"), QStringLiteral("Lunch"))};
    model.setCatalog(catalog);
    model.refreshLocalSections();
    EXPECT_EQ(sectionIds(), (QStringList{QStringLiteral("command"), QStringLiteral("recent")}));
    model.setQuery(QStringLiteral("budget"));
    // The number in a group id is the kind: 0 for threads, 1 for memories. "Lunch" does not match,
    // so chats get no group, and the command and recent sections give way to the matches.
    EXPECT_EQ(sectionIds(), (QStringList{QStringLiteral("group:0"), QStringLiteral("group:1")}));
    model.setQuery(QStringLiteral("  New Chat  "));
    // Neither the padding nor the capitals keep the text from finding the command, and no catalog
    // title contains it.
    EXPECT_EQ(sectionIds(), QStringList{QStringLiteral("command")});
    model.setScope(MacSearchScope::threads);
    model.setQuery(QStringLiteral("nothing like it"));
    // A single scope keeps its section even when nothing matched.
    EXPECT_EQ(sectionIds(), QStringList{QStringLiteral("group:0")});
    model.setScope(MacSearchScope::emails);
    EXPECT_TRUE(model.localSections().empty());
}

// The query and the filters are shown too, so each change is heard once even when no row moves.
TEST_F(MacSearchModelTest, EachQueryFilterOrScopeChangeIsOneNotice)
{
    int notices = 0;
    QObject::connect(&model, &MacSearchModel::changed, [&] { ++notices; });
    model.setScope(MacSearchScope::tasks);
    EXPECT_EQ(notices, 1);
    model.setQuery(QStringLiteral("x"));
    model.setQuery(QStringLiteral("xy"));
    // The count runs on: one notice for the scope and one for each of the two texts.
    EXPECT_EQ(notices, 3);
    model.setQuery(QStringLiteral("xy"));
    EXPECT_EQ(notices, 3) << "the same text again is no change";
    notices = 0;
    MacSearchFilters filters = model.filters();
    filters.hasOutput = true;
    model.setFilters(filters);
    // The second call passes equal filters, so it adds no notice.
    model.setFilters(filters);
    EXPECT_EQ(notices, 1);
}

TEST_F(MacSearchModelTest, SelectionWrapsAndOpensTheSelectedItem)
{
    MacBrowseCatalog catalog;
    // Ages run from 1 to 4 hours, which fixes the order of equally titled threads: t0 is the
    // newest and t3 the oldest.
    for (int i = 0; i < 4; ++i)
        catalog.items.push_back(entry(MacSearchResult::Kind::thread, QStringLiteral("t%1").arg(i), QStringLiteral("Plan"),
                                      std::chrono::hours(i + 1)));
    model.setCatalog(catalog);
    model.refreshLocalSections();
    // Four recent threads plus the "New chat" command make five selectable rows, numbered 0 to 4.
    // The later steps dereference the selected row, so a wrong count must end the test here.
    ASSERT_EQ(model.selectableRows().size(), 5u);
    model.setSelection(4);
    model.moveSelection(1);
    // One step down from row 4 wraps to 0, and one step up from 0 wraps back to 4.
    EXPECT_EQ(model.selection(), 0);
    model.moveSelection(-1);
    EXPECT_EQ(model.selection(), 4);
    EXPECT_EQ(model.open(*model.selectedRow()),
              LauncherAction(launcher_action::OpenTab{MacSection::read, QStringLiteral("t3"), QStringLiteral("Plan")}));
    // One event in total also shows that setting the catalog and moving the selection logged
    // nothing.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].resultKind, QStringLiteral("thread"));
    // "New chat" opens a home tab of its own with no item.
    model.setSelection(0);
    EXPECT_EQ(model.open(*model.selectedRow()),
              LauncherAction(launcher_action::OpenTab{MacSection::home, std::nullopt, QStringLiteral("New Chat")}));
}

TEST_F(MacSearchModelTest, ScopeChangesLogTheClearedTypeThenTheScope)
{
    model.setScope(MacSearchScope::documents);
    MacSearchFilters filters;
    filters.documentType = QStringLiteral("memo");
    model.setFilters(filters);
    // Drops the events of the setup, so that what follows is counted from zero.
    events.clear();
    model.setScope(MacSearchScope::documents);
    // Choosing the scope already in force logs nothing and so leaves the document type alone.
    EXPECT_TRUE(events.empty());
    model.setScope(MacSearchScope::chats);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, MacSearchEvent::Kind::documentTypeSelected);
    // Leaving the documents scope drops the "memo" type; the missing value in the event stands for
    // that clearing.
    EXPECT_EQ(events[0].value, std::nullopt);
    EXPECT_EQ(events[1].kind, MacSearchEvent::Kind::scopeSelected);
    EXPECT_EQ(events[1].scope, MacSearchScope::chats);
    // Scopes are chosen by index here: 7 is people, and 8 is past the end and refused. Stepping on
    // from people wraps round to all.
    EXPECT_TRUE(model.selectScope(7));
    EXPECT_EQ(model.scope(), MacSearchScope::people);
    EXPECT_FALSE(model.selectScope(8));
    model.cycleScope(1);
    EXPECT_EQ(model.scope(), MacSearchScope::all);
}

TEST_F(MacSearchModelTest, PeopleComeFirstOnlyWhenTheQueryNamesSomeone)
{
    MacBrowseCatalog catalog;
    catalog.items = {entry(MacSearchResult::Kind::thread, QStringLiteral("t"), QStringLiteral("Dana's budget"))};
    model.setCatalog(catalog);
    // The second person has no name, so a query can reach that one by address alone.
    model.setPeople({Person(QStringLiteral("dana@example.com"), QStringLiteral("Dana"), {}, Person::KnownFrom::calendar, 2),
                     Person(QStringLiteral("danny@example.com"), QString(), {}, Person::KnownFrom::replied, 5)});
    model.setQuery(QStringLiteral("dana"));
    // "dana" is the whole name of one person, which lifts group 5, the people, above the threads.
    // "dan" merely begins a name and an address, so people drop below the thread it also matches.
    EXPECT_EQ(sectionIds(), (QStringList{QStringLiteral("group:5"), QStringLiteral("group:0")}));
    model.setQuery(QStringLiteral("dan"));
    EXPECT_EQ(sectionIds(), (QStringList{QStringLiteral("group:0"), QStringLiteral("group:5")}));
    model.setQuery(QStringLiteral("new@example.org"));
    // A full address that belongs to nobody known still gives a row, built from the typed text,
    // and it opens a person tab under that address.
    const MacSearchRow typed = model.sections().at(0).rows.at(0);
    EXPECT_EQ(std::get<MacBrowseItem>(typed.value).title, QStringLiteral("Emails with new@example.org"));
    EXPECT_EQ(model.open(typed), LauncherAction(launcher_action::OpenTab{MacSection::person, QStringLiteral("new@example.org"),
                                                                         QStringLiteral("Emails with new@example.org")}));
    model.setScope(MacSearchScope::people);
    model.setQuery(QString());
    QStringList order;
    // Held in a local so the rows stay alive while the loop refers to them.
    const auto sections = model.sections();
    for (const MacSearchRow& row : sections.at(0).rows)
        order.append(row.id());
    // Without a query, the person with 5 replies precedes the calendar contact with 2; for a typed
    // query, calendar contacts rank ahead of people known from replies.
    EXPECT_EQ(order, (QStringList{QStringLiteral("5:danny@example.com"), QStringLiteral("5:dana@example.com")}));
}

TEST_F(MacSearchModelTest, BackendResultsJoinTheGroupsAndLateOnesAreDropped)
{
    test::TestBackend backend;
    model.setServer(backend.sharedClient());
    // No delay, so the search need not wait for a pause in typing.
    model.setDebounce(0ms);
    model.setQuery(QStringLiteral("S"));
    // A single character starts no backend search, while "Sync" counts as searching as soon as the
    // query is set.
    EXPECT_FALSE(model.isSearching());
    model.setQuery(QStringLiteral("Sync"));
    EXPECT_TRUE(model.isSearching());
    ASSERT_TRUE(test::waitUntil([&] { return !model.isSearching(); }));
    // No catalog was set, so this memory group can come only from the backend.
    EXPECT_EQ(sectionIds(), QStringList{QStringLiteral("group:1")});
    const MacSearchRow row = model.sections()[0].rows.at(0);
    EXPECT_EQ(row.id(), QStringLiteral("1:mem-demo-1"));
    EXPECT_TRUE(std::get<MacBrowseItem>(row.value).fromServer);

    model.setDebounce(50ms);
    // Nothing runs the event loop between these calls, so the 50 ms delay cannot elapse before a
    // cancel. "Syn" is cancelled directly; "zz" is replaced by "Sy", which is then cancelled too.
    model.setQuery(QStringLiteral("Syn"));
    model.cancelSearches();
    model.setQuery(QStringLiteral("zz"));
    model.setQuery(QStringLiteral("Sy"));
    model.cancelSearches();
    const size_t before = backend.server().requests().size();
    // The condition never holds, so this simply lets 200 ms pass, four times the delay, in which a
    // surviving timer would have sent its request.
    test::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(backend.server().requests().size(), before);
    EXPECT_TRUE(model.localSections().empty());
}

} // namespace
} // namespace keldra
