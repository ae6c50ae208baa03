/*
 * Checks the pure functions around a browse item: its identity, search text, titles, labels,
 * lineage and the action it opens in the launcher. No database is involved; a small helper builds
 * an item with plain texts, and each test then sets the few optional fields it is about. These
 * fields decide the outcome, since a document type, lineage, plan or output chat changes what the
 * same kind of item shows or opens. The last test covers the raw values, help texts and filters of
 * the search scopes.
 */
#include "search/MacBrowse.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// A fixed time keeps the items the same on every run.
const Timestamp now{std::chrono::seconds(1'750'000'000)};

// The subtitle is always "Sub" and the search text is empty, so a test that needs either to differ
// builds its item directly.
MacBrowseItem item(MacSearchResult::Kind kind, const QString& id, const QString& title = QStringLiteral("Title"))
{
    return MacBrowseItem(kind, id, title, QStringLiteral("Sub"), QString(), now);
}

TEST(MacBrowseItem, HaystackIsLowerCasedWithBothSpacesAndIdentityIncludesKind)
{
    const MacBrowseItem thread(MacSearchResult::Kind::thread, QStringLiteral("x"), QStringLiteral("Budget"), QString(),
                               QStringLiteral("Q3"), now);
    // The subtitle is empty, but both separators remain, which gives two spaces. Dropping one
    // would join fields differently depending on which of them are filled.
    EXPECT_EQ(thread.haystack(), QStringLiteral("budget  q3"));
    EXPECT_EQ(thread.id(), QStringLiteral("0:x"));
    // Rows of different tables may share an id, so the kind has to be part of the identity.
    EXPECT_NE(item(MacSearchResult::Kind::memory, QStringLiteral("x")).id(), item(MacSearchResult::Kind::document, QStringLiteral("x")).id());
    // The raw numbers run from 0 to 5; the first one past the end must give nullopt and not an
    // enum value that doesn't exist.
    EXPECT_EQ(mac_search_kind::fromRaw(6), std::nullopt);
    EXPECT_EQ(mac_search_kind::fromRaw(5), MacSearchResult::Kind::person);
}

// A plain result is known by the same identity as the item it stands for, and is equal to another
// only in all five fields.
TEST(MacSearchResult, IdentityIsTheItemsAndEqualityTakesEveryField)
{
    for (const MacSearchResult::Kind kind : mac_search_kind::all) {
        const MacSearchResult result{kind, QStringLiteral("a-1"), QStringLiteral("Title"), QStringLiteral("Sub")};
        EXPECT_EQ(result.id(), item(kind, QStringLiteral("a-1")).id()) << mac_search_kind::eventName(kind).toStdString();
    }
    EXPECT_EQ((MacSearchResult{MacSearchResult::Kind::document, QStringLiteral("x")}).id(), QStringLiteral("4:x"));

    // Title and subtitle are filled so that clearing them below is a real change.
    const MacSearchResult base{MacSearchResult::Kind::chat, QStringLiteral("c"), QStringLiteral("T"), QStringLiteral("S")};
    MacSearchResult other = base;
    EXPECT_EQ(other, base);
    // One change per field. A field added to the result needs a line here, or an equality that
    // ignores it would go unnoticed.
    for (const auto& change : std::vector<std::function<void(MacSearchResult&)>>{
             [](MacSearchResult& r) { r.kind = MacSearchResult::Kind::task; },
             [](MacSearchResult& r) { r.itemId += u'2'; }, [](MacSearchResult& r) { r.title.clear(); },
             [](MacSearchResult& r) { r.subtitle.clear(); }, [](MacSearchResult& r) { r.isDraft = true; }}) {
        // Starts from the base again, so each comparison differs in one field; otherwise the first
        // change would hide the effect of the later ones.
        other = base;
        change(other);
        EXPECT_NE(other, base);
    }
}

TEST(MacBrowseItem, DisplayTitleTreatsOnlySpacesAndTabsAsBlank)
{
    struct Case {
        MacSearchResult::Kind kind;
        QString title;
        std::optional<QString> documentType;
        QString shown;
    };
    // A lone line break is kept as a title, while spaces and tabs are replaced by the kind's word.
    // The test for blank does not trim what is shown: " Hi " keeps its spaces. A document with a
    // known type uses that type's full name in place of "Document".
    const std::vector<Case> cases{
        {MacSearchResult::Kind::thread, QStringLiteral("  \t"), std::nullopt, QStringLiteral("Thread")},
        {MacSearchResult::Kind::memory, QStringLiteral("\n"), std::nullopt, QStringLiteral("\n")},
        {MacSearchResult::Kind::document, QString(), std::nullopt, QStringLiteral("Document")},
        {MacSearchResult::Kind::document, QString(), QStringLiteral("PRD"), QStringLiteral("Product Requirements Document")},
        {MacSearchResult::Kind::person, QStringLiteral(" "), std::nullopt, QStringLiteral("Person")},
        {MacSearchResult::Kind::chat, QStringLiteral(" Hi "), std::nullopt, QStringLiteral(" Hi ")},
    };
    for (const Case& c : cases) {
        MacBrowseItem subject = item(c.kind, QStringLiteral("i"), c.title);
        subject.documentType = c.documentType;
        EXPECT_EQ(subject.displayTitle(), c.shown) << c.title.toStdString();
    }
}

TEST(MacBrowseItem, StatusLabelPrefersTheDraftStateExactly)
{
    // The draft state is compared with its letter case, so "Sent" is unknown and falls through to
    // the packet flag: no label without it, "Archived" with it. A known state wins over the flag,
    // as "sent" with an archived packet shows.
    const std::vector<std::tuple<std::optional<QString>, bool, std::optional<QString>>> cases{
        {QStringLiteral("sent_edited"), false, QStringLiteral("Sent")},
        {QStringLiteral("sent"), true, QStringLiteral("Sent")},
        {QStringLiteral("Sent"), false, std::nullopt},
        {QStringLiteral("Sent"), true, QStringLiteral("Archived")},
        {QStringLiteral("archived"), false, QStringLiteral("Archived")},
        {std::nullopt, false, std::nullopt},
    };
    for (const auto& [state, packetArchived, label] : cases) {
        MacBrowseItem subject = item(MacSearchResult::Kind::document, QStringLiteral("d"));
        subject.draftState = state;
        subject.isPacketArchived = packetArchived;
        EXPECT_EQ(subject.statusLabel(), label);
    }
}

TEST(MacBrowseItem, LauncherActionOpensTheKindsSectionOrThePlan)
{
    using launcher_action::OpenTab;
    EXPECT_EQ(item(MacSearchResult::Kind::thread, QStringLiteral("t")).launcherAction(),
              LauncherAction(OpenTab{MacSection::read, QStringLiteral("t"), QStringLiteral("Title")}));
    EXPECT_EQ(item(MacSearchResult::Kind::person, QStringLiteral("a@b.c")).launcherAction(),
              LauncherAction(OpenTab{MacSection::person, QStringLiteral("a@b.c"), QStringLiteral("Title")}));
    MacBrowseItem chat = item(MacSearchResult::Kind::chat, QStringLiteral("c"));
    // A plain chat opens in the home section under its own id.
    EXPECT_EQ(chat.launcherAction(), LauncherAction(OpenTab{MacSection::home, QStringLiteral("c"), QStringLiteral("Title")}));
    // Once a chat belongs to an output, the action opens the output instead: the section becomes
    // write and the id becomes "out". The output's title is empty here, so the chat's title still
    // stands in for it.
    chat.outputChat = MacBrowseOutput{QStringLiteral("memo"), QStringLiteral("out"), QString()};
    EXPECT_EQ(chat.launcherAction(), LauncherAction(OpenTab{MacSection::write, QStringLiteral("out"), QStringLiteral("Title")}));
    chat.outputChat->title = QStringLiteral("Memo one");
    EXPECT_EQ(chat.launcherAction(),
              LauncherAction(OpenTab{MacSection::write, QStringLiteral("out"), QStringLiteral("Memo one")}));
    // The item's own id is "plan", but the action must carry the id of the task. The empty title
    // is filled with the kind's word, "Task".
    MacBrowseItem plan = item(MacSearchResult::Kind::task, QStringLiteral("plan"), QString());
    plan.planTaskId = QStringLiteral("task");
    EXPECT_EQ(plan.launcherAction(), LauncherAction(launcher_action::OpenPlan{QStringLiteral("task"), QStringLiteral("Task")}));
}

TEST(MacBrowse, LineageTextNamesTheThreadAndAction)
{
    MacBrowseItem document = item(MacSearchResult::Kind::document, QStringLiteral("d"));
    document.documentType = QStringLiteral("prd");
    // Only the last field is set, and that alone gives no text worth a line: the result is
    // nullopt, not a lone document type.
    document.lineage = MacBrowseLineage{std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("c")};
    EXPECT_EQ(mac_browse::lineageText(document), std::nullopt);
    document.lineage = MacBrowseLineage{QStringLiteral("t"), QStringLiteral("Launch"), std::nullopt, QStringLiteral("a"),
                                        std::nullopt};
    EXPECT_EQ(mac_browse::lineageText(document), QStringLiteral("Launch → Action → Product Requirements Document"));
    document.documentType.reset();
    // An empty subject is skipped along with its arrow, so the text never starts with a separator.
    // The missing type becomes "Document".
    document.lineage->threadSubject = QString();
    EXPECT_EQ(mac_browse::lineageText(document), QStringLiteral("Action → Document"));
}

// A row's second line and its spoken label: documents by lineage or type, other kinds by subtitle or,
// where kinds mix, their kind word; "Plan" for a plan's item that is no document.
TEST(MacBrowse, LauncherRowsSayKindTitleDetailAndStatus)
{
    const MacBrowseItem bare(MacSearchResult::Kind::thread, QStringLiteral("t"), QStringLiteral("Budget"), QString(), QString(), now);
    // Under the scope for everything the kinds are mixed, so a row without a subtitle names its
    // kind. Under the threads scope that word would say nothing new, and the line stays empty.
    EXPECT_EQ(mac_browse::launcherDetailText(bare, MacSearchScope::all), QStringLiteral("Thread"));
    EXPECT_EQ(mac_browse::launcherDetailText(bare, MacSearchScope::threads), QString());
    EXPECT_EQ(mac_browse::launcherAccessibilityLabel(bare), QStringLiteral("Thread, Budget"));
    const MacBrowseItem memory = item(MacSearchResult::Kind::memory, QStringLiteral("m"), QStringLiteral("Standup"));
    // A subtitle goes before the kind word even where kinds mix.
    EXPECT_EQ(mac_browse::launcherDetailText(memory, MacSearchScope::all), QStringLiteral("Sub"));

    MacBrowseItem document = item(MacSearchResult::Kind::document, QStringLiteral("d"), QStringLiteral("Brief"));
    // A document ignores the helper's "Sub": its line is built from the lineage or, failing that,
    // the type, whatever the scope.
    EXPECT_EQ(mac_browse::launcherDetailText(document, MacSearchScope::memories), QStringLiteral("Document"));
    document.documentType = QStringLiteral("PRD");
    // The third field is set here and the fourth in the test above; either one on its own is
    // enough for the "Action" step.
    document.lineage = MacBrowseLineage{std::nullopt, std::nullopt, QStringLiteral("task"), std::nullopt, std::nullopt};
    EXPECT_EQ(mac_browse::launcherDetailText(document, MacSearchScope::documents),
              QStringLiteral("Action → Product Requirements Document"));
    // The document now has a plan task, yet its spoken label keeps the document type. The word
    // "Plan" is for items of other kinds, as the thread below shows.
    document.planTaskId = QStringLiteral("task");
    document.draftState = QStringLiteral("archived");
    EXPECT_EQ(mac_browse::launcherAccessibilityLabel(document),
              QStringLiteral("Product Requirements Document, Brief, Archived"));

    MacBrowseItem planned = bare;
    planned.planTaskId = QStringLiteral("task");
    EXPECT_EQ(mac_browse::launcherAccessibilityLabel(planned), QStringLiteral("Plan, Budget"));
}

TEST(MacSearchScope, RawValuesHelpTextsAndOfferedFilters)
{
    // Raw values are matched with their letter case, so "All" is not the scope for everything.
    EXPECT_EQ(mac_search_scope::fromRaw(QStringLiteral("All")), std::nullopt);
    for (MacSearchScope scope : mac_search_scope::all)
        EXPECT_EQ(mac_search_scope::fromRaw(mac_search_scope::rawValue(scope)), scope);
    // The second argument is the position counted from zero, and the key is one more: position 1
    // gives Ctrl+2 and position 8 gives Ctrl+9. Position 9 would need a tenth digit key, so the
    // hint is left off.
    EXPECT_EQ(mac_search_scope::helpText(MacSearchScope::threads, 1), QStringLiteral("Show only threads (Ctrl+2)"));
    EXPECT_EQ(mac_search_scope::helpText(MacSearchScope::people, 8), QStringLiteral("Show only people (Ctrl+9)"));
    EXPECT_EQ(mac_search_scope::helpText(MacSearchScope::people, 9), QStringLiteral("Show only people"));
    // Emails are a scope without a result kind of their own, so callers must handle nullopt here
    // and ask includesEmail instead.
    EXPECT_EQ(mac_search_scope::resultKind(MacSearchScope::emails), std::nullopt);
    EXPECT_TRUE(mac_search_scope::includesEmail(MacSearchScope::all));
    EXPECT_FALSE(mac_search_scope::includesEmail(MacSearchScope::people));
    EXPECT_EQ(mac_search_scope::filterKinds(MacSearchScope::memories),
              std::set<MacBrowseFilterKind>{MacBrowseFilterKind::recency});
    EXPECT_EQ(mac_recency_window::fromRaw(QStringLiteral("month")), MacRecencyWindow::month);
    EXPECT_EQ(mac_recency_window::fromRaw(QStringLiteral("Week")), std::nullopt);
}

} // namespace
} // namespace keldra
