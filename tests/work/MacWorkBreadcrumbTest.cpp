/*
 * Checks the breadcrumb above a work item and the document row its menus share a vocabulary with,
 * as real widgets. Most tests build the same group with planGroup, hand it to a MacWorkBreadcrumb
 * with the id of the shown document or none, and then read the segments or trigger menu entries
 * and look at what changed in AppState. The colour tests switch the shared Appearance and must put
 * it back. The last test covers WorkDocumentRow alone, comparing its spoken label, mark and inks
 * over a table of documents.
 */
#include "WorkFixtures.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "core/PlainTextFromMarkdown.h"
#include "support/Screenshot.h"
#include "support/ScreenshotLightAndDark.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "work/MacWorkMenuState.h"
#include "work/WorkPlacement.h"
#include "work/views/MacWorkBreadcrumb.h"
#include "work/views/MacWorkMenuDialogs.h"
#include "work/views/WorkDocumentRow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A task group headed by its plan, with a memo and a sent letter, from a Thread.
WorkListItem planGroup(bool archived = false)
{
    WorkListItem item;
    item.row.id = QStringLiteral("task:t1");
    item.row.kind = WorkRow::Kind::taskGroup;
    item.row.root = test::workPlan(QStringLiteral("plan"), test::t1, 3);
    // The Markdown marks tell raw text from plain: the breadcrumb's title and tooltip are expected
    // as "**Offsite** plan", the accessible name and the menu entry as "Offsite plan".
    item.row.root.title = QStringLiteral("**Offsite** plan");
    WorkAsset memo = test::workAsset(QStringLiteral("memo"), QStringLiteral("memo"), test::t1);
    WorkAsset letter = test::withDraftState(test::workAsset(QStringLiteral("letter"), QStringLiteral("email"), test::t1), "sent");
    item.row.children = {memo, letter};
    item.row.taskId = test::t1;
    item.row.task = test::workTask(test::t1);
    item.row.threadId = QStringLiteral("th");
    item.row.threadSubject = QStringLiteral("Offsite");
    // Only the memo gets a status. The letter has none, so the "Sent" in its menu entry has to
    // come from its draft state.
    item.memberStatus.insert(QStringLiteral("memo"), WorkStatusResult{WorkStatus::ready, QStringLiteral("Ready to review")});
    if (archived)
        item.placement = {WorkSection::archived, WorkArchiveReason::person};
    return item;
}

// Lists the documents menu as "objectName=text", one string per entry in menu order, so that a
// single comparison covers names, texts and order. The actions end with the local menu, which is
// why strings are returned and not the actions.
QStringList entries(MacWorkBreadcrumb& breadcrumb)
{
    QMenu menu;
    breadcrumb.fillDocumentsMenu(menu);
    QStringList shown;
    for (QAction* action : menu.actions())
        shown << action->objectName() + u'=' + action->text();
    return shown;
}

TEST(MacWorkBreadcrumbTest, ThePlanAloneIsTheCurrentMenuAndItsEntriesLeadToEachDocument)
{
    AppState appState;
    const QString tab = appState.activeTabId().value_or(QString());
    // With no document given, the plan is the current segment, so the plan button and the menu
    // button are one and the same. The group is the archived one, which brings the badge looked
    // for below.
    MacWorkBreadcrumb bar(appState, planGroup(true), std::nullopt, tab);
    bar.resize(520, 28);
    bar.show();
    EXPECT_EQ(bar.menuButton(), bar.planButton());
    EXPECT_EQ(bar.planButton()->objectName(), QStringLiteral("work-breadcrumb-menu"));
    EXPECT_EQ(bar.title(), QStringLiteral("**Offsite** plan"));
    EXPECT_EQ(bar.planButton()->toolTip(), QStringLiteral("**Offsite** plan")) << "the tooltip keeps the marks";
    EXPECT_EQ(bar.planButton()->accessibleName(), QStringLiteral("Offsite plan"));
    auto* badge = bar.planButton()->findChild<QLabel*>(QStringLiteral("work-breadcrumb-archived"));
    ASSERT_NE(badge, nullptr);
    // The badge sits on the chip fill, in either appearance.
    for (const bool dark : {false, true}) {
        // The override sits in a shared object and outlasts this test unless it is cleared after
        // the loop.
        Appearance::shared().setOverride(dark);
        const QImage face = badge->grab().toImage();
        // Samples the top row of pixels, halfway across, to meet the fill rather than the letters.
        EXPECT_EQ(face.pixelColor(face.width() / 2, 0).rgb(), Palette::mutedSurface().rgb()) << (dark ? "dark" : "light");
    }
    Appearance::shared().setOverride(std::nullopt);
    // Its symbols (chevrons, the origin's icon) are passed by, the texts are not.
    int symbols = 0;
    for (const QLabel* label : bar.findChildren<QLabel*>()) {
        // A label without text counts as a symbol. The comparison below works both ways: a symbol
        // that assistive technology would read fails, and so does a text hidden from it.
        const bool isSymbol = label->text().isEmpty();
        symbols += isSymbol;
        EXPECT_EQ(accessibility::isHidden(label), isSymbol) << label->objectName().toStdString();
    }
    EXPECT_EQ(symbols, 3) << "the origin's icon, a chevron, the menu's chevron";
    EXPECT_EQ(bar.planButton()->findChild<QWidget*>(QStringLiteral("work-breadcrumb-dot")), nullptr)
        << "no document shown, no plan dot";
    EXPECT_EQ(bar.originButton()->accessibleName(), QStringLiteral("Offsite"));
    // An entry is the plain title, then a middle dot and the status words or the closed mark. The
    // plan has neither, so its entry is the title alone.
    EXPECT_EQ(entries(bar), (QStringList{"plan=Offsite plan", "memo=Title memo · Ready to review", "letter=Title letter · Sent"}));
    test::screenshotsLightAndDark(bar, QStringLiteral("work-breadcrumb-plan"));

    QMenu menu;
    bar.fillDocumentsMenu(menu);
    menu.actions()[0]->trigger();
    EXPECT_EQ(appState.tabs().size(), 1) << "the plan is already shown";
    menu.actions()[1]->trigger();
    ASSERT_TRUE(appState.activeTab());
    EXPECT_EQ(appState.activeTab()->section, MacSection::write);
    EXPECT_EQ(appState.activeTab()->itemId, QStringLiteral("memo"));

    // The selected section and the tab's section are separate values: the click leaves the
    // navigation on home while the active tab reads the Thread "th".
    bar.originButton()->click();
    EXPECT_EQ(appState.navigation().selectedSection(), MacSection::home);
    EXPECT_EQ(appState.activeTab()->section, MacSection::read);
    EXPECT_EQ(appState.activeTab()->itemId, QStringLiteral("th"));
}

TEST(MacWorkBreadcrumbTest, AShownDocumentIsCurrentAndItsMenusActOnIt)
{
    AppState appState;
    // Giving the memo's id makes it the current segment, with a button of its own. The plan's
    // button then takes another object name than in the test before.
    MacWorkBreadcrumb bar(appState, planGroup(), QStringLiteral("memo"), appState.activeTabId().value_or(QString()));
    bar.resize(520, 28);
    bar.show();
    EXPECT_NE(bar.menuButton(), bar.planButton());
    EXPECT_EQ(bar.planButton()->objectName(), QStringLiteral("work-breadcrumb-plan"));
    EXPECT_EQ(bar.title(), QStringLiteral("Title memo"));
    EXPECT_NE(bar.menuButton()->findChild<QWidget*>(QStringLiteral("work-breadcrumb-dot")), nullptr);
    // The spoken name runs title, status, plan, and the plan's title keeps its marks here.
    // Checking only the start leaves whatever follows free to change.
    EXPECT_TRUE(bar.accessibleName().startsWith(QStringLiteral("Title memo, Ready: Ready to review, in **Offsite** plan")));
    EXPECT_EQ(entries(bar).size(), 3);
    test::screenshotsLightAndDark(bar, QStringLiteral("work-breadcrumb-document"));

    QMenu documentMenu;
    // Separators are left out of the list, so the comparison pins the entries and their order but
    // not how they are grouped.
    bar.fillWorkMenu(documentMenu, true);
    QStringList names;
    for (QAction* action : documentMenu.actions())
        if (!action->isSeparator())
            names << action->objectName();
    EXPECT_EQ(names, (QStringList{"work-menu-open-in-new-tab", "work-menu-open-thread", "work-menu-open-plan",
                                  "work-menu-archive", "work-menu-trash"}));
    // Archiving first asks. The trigger leaves a confirmation in the menu state, its target being
    // the shown memo and not the plan, and the breadcrumb puts up the dialog for it.
    documentMenu.findChild<QAction*>(QStringLiteral("work-menu-archive"))->trigger();
    ASSERT_TRUE(bar.menuState().archiveConfirmation());
    EXPECT_EQ(bar.menuState().archiveConfirmation()->target.child->id, QStringLiteral("memo"));
    ASSERT_NE(bar.dialogs().archiveDialog(), nullptr) << "the breadcrumb asks itself";
    bar.dialogs().archiveDialog()->reject();

    // Without a task id the entries still list but lead nowhere.
    WorkListItem loose = planGroup();
    // Clears the id on the row alone. The documents were still built with t1, so this shows that
    // the entries go by the row's task id.
    loose.row.taskId.reset();
    MacWorkBreadcrumb looseBar(appState, loose, QStringLiteral("memo"), appState.activeTabId().value_or(QString()));
    // Counted after the steps above, which used the same AppState, so the comparison does not rest
    // on a fixed number of tabs.
    const int tabs = int(appState.tabs().size());
    QMenu menu;
    looseBar.fillDocumentsMenu(menu);
    for (QAction* action : menu.actions())
        action->trigger();
    EXPECT_EQ(int(appState.tabs().size()), tabs);
}

// The segments' title inks by value: the current one in the strong text, the plan before it muted.
TEST(MacWorkBreadcrumbTest, TheCurrentSegmentsTitleIsStrongAndTheOthersMuted)
{
    AppState appState;
    MacWorkBreadcrumb bar(appState, planGroup(), QStringLiteral("memo"), appState.activeTabId().value_or(QString()));
    bar.resize(520, 28);
    bar.show();
    // Finds the label by its exact text, which is the plain title without marks. When none
    // matches, the returned words differ from any hex colour, so the check fails with a readable
    // value.
    const auto titleInk = [](QPushButton* segment, const QString& title) {
        for (const QLabel* label : segment->findChildren<QLabel*>())
            if (label->text() == title)
                return test::hex(label->palette().color(QPalette::WindowText));
        return std::string("no title");
    };
    // The expected inks are literals and not Palette entries, so a change to the palette itself
    // fails here as well.
    const struct {
        bool dark;
        const char* current;
        const char* other;
    } looks[] = {{false, "#404040", "#737373"}, {true, "#d3ccc6", "#a39b95"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.dark ? "dark" : "light");
        Appearance::shared().setOverride(look.dark);
        EXPECT_EQ(titleInk(bar.menuButton(), QStringLiteral("Title memo")), look.current);
        EXPECT_EQ(titleInk(bar.planButton(), QStringLiteral("Offsite plan")), look.other);
    }
    Appearance::shared().setOverride(std::nullopt);
}

// Short of room, the origin gives way first, then the plan; the document keeps its title longest.
TEST(MacWorkBreadcrumbTest, TheOriginGivesWayFirstThenThePlan)
{
    AppState appState;
    WorkListItem item = planGroup();
    // All three titles are long, so that each segment has words to lose when the bar narrows.
    item.row.threadSubject = QStringLiteral("Quarterly planning with the whole leadership team");
    item.row.root.title = QStringLiteral("Prepare the quarterly budget review");
    item.row.children[0].title = QStringLiteral("Reply to Dana about the budget review");
    MacWorkBreadcrumb bar(appState, item, QStringLiteral("memo"), appState.activeTabId().value_or(QString()));
    bar.show();
    // Takes the first label that has text, which passes over symbols, as they have none. It gives
    // null if there is no such label, and the callers use the result unchecked, so each segment
    // asked about must show a title.
    const auto title = [](const QPushButton* segment) {
        for (const QLabel* label : segment->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                return label;
        return static_cast<const QLabel*>(nullptr);
    };
    // The tooltip holds the whole title.
    const auto whole = [&](const QPushButton* segment) {
        // A cut title no longer equals the tooltip's text. The tooltip keeps its Markdown marks,
        // so they are stripped before comparing.
        return title(segment)->text() == plainTextFromMarkdown(segment->toolTip());
    };
    const int full = bar.sizeHint().width();
    const int least = bar.minimumSizeHint().width();
    // The width the document needs to go from its narrowest to its whole title. With a hint of 260
    // and a minimum of 60, say, that is 200. Added to the bar's own minimum it leaves room for the
    // document alone, and the 4 on top is too little to show the plan whole.
    const int documentRoom = bar.menuButton()->sizeHint().width() - bar.menuButton()->minimumSizeHint().width();
    const struct {
        const char* what;
        int width;
        bool origin;
        bool plan;
        bool document;
    } looks[] = {
        {"room for all", full, true, true, true},
        {"60 short: the origin is cut", full - 60, false, true, true},
        {"room for the document alone: the plan is cut too", least + documentRoom + 4, false, false, true},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.what);
        bar.resize(look.width, 28);
        // Lets pending layout work run after the resize, so that the labels are read as cut for
        // the new width.
        QCoreApplication::processEvents();
        EXPECT_EQ(whole(bar.originButton()), look.origin) << title(bar.originButton())->text().toStdString();
        EXPECT_EQ(whole(bar.planButton()), look.plan) << title(bar.planButton())->text().toStdString();
        EXPECT_EQ(whole(bar.menuButton()), look.document) << title(bar.menuButton())->text().toStdString();
    }
}

TEST(WorkDocumentRowTest, AClosedDocumentShowsItsMarkInPlaceOfItsStatus)
{
    const WorkStatusResult ready{WorkStatus::ready, QStringLiteral("Ready to review")};
    // A kind the program does not know together with an empty title: both fall back, to "Document"
    // and "Untitled document".
    WorkAsset untitled = test::workAsset(QStringLiteral("u"), QStringLiteral("no-such-kind"));
    untitled.title.clear();
    // Sent, and archived through its packet.
    WorkAsset both = test::withDraftState(test::workAsset(QStringLiteral("b")), "sent");
    both.packetSummary = PacketRowSummary{.state = PacketState::archived};
    struct Case {
        const char* name;
        WorkAsset document;
        WorkStatusResult status;
        QString spoken;
        std::optional<QString> mark;
    };
    // The spoken label is title, kind, state and age. For the sent document the state is its mark,
    // although a ready status is passed too: "Title s, Memo, Sent, 1 hr. ago". With neither mark
    // nor status that part drops out, leaving three.
    const Case cases[] = {
        {"an open document", test::workAsset(QStringLiteral("m")), ready,
         QStringLiteral("Title m, Memo, Ready: Ready to review, 1 hr. ago"), std::nullopt},
        {"no status, three parts", test::workAsset(QStringLiteral("m")), WorkStatusResult::none(),
         QStringLiteral("Title m, Memo, 1 hr. ago"), std::nullopt},
        {"sent", test::withDraftState(test::workAsset(QStringLiteral("s")), "sent"), ready,
         QStringLiteral("Title s, Memo, Sent, 1 hr. ago"), QStringLiteral("Sent")},
        {"both archived and sent", both, ready, QStringLiteral("Title b, Memo, Archived, 1 hr. ago"), QStringLiteral("Archived")},
        {"an unknown kind", untitled, WorkStatusResult::none(), QStringLiteral("Untitled document, Document, 1 hr. ago"),
         std::nullopt},
    };
    for (const Case& test : cases) {
        // The label is given its age as words, so the expected text is exact and needs no clock.
        EXPECT_EQ(WorkDocumentRow::spokenLabel(test.document, test.status, QStringLiteral("1 hr. ago")), test.spoken)
            << test.name;
        EXPECT_EQ(WorkDocumentRow::closedMark(test.document), test.mark) << test.name;
        WorkDocumentRow row(test.document, test.status, test::workNow());
        // An open document has no mark widget at all, not an empty one.
        EXPECT_EQ(row.mark() != nullptr, test.mark.has_value()) << test.name;
        // A closed row's title and mark in the system's secondary label ink, its line in the tertiary.
        const QColor titleInk = test.mark ? Palette::secondaryLabel() : Palette::label();
        EXPECT_EQ(row.title()->palette().color(QPalette::WindowText), titleInk) << test.name;
        EXPECT_EQ(row.detail()->palette().color(QPalette::WindowText), Palette::tertiaryLabel()) << test.name;
        if (row.mark())
            EXPECT_EQ(row.mark()->palette().color(QPalette::WindowText), Palette::secondaryLabel()) << test.name;
    }
    WorkAsset marked = test::workAsset(QStringLiteral("md"));
    marked.title = QStringLiteral("The *launch* memo");
    WorkDocumentRow row(marked, ready, test::workNow());
    EXPECT_EQ(row.title()->text(), QStringLiteral("The launch memo"));
    // The visible title drops the Markdown marks while the spoken name keeps them.
    EXPECT_TRUE(row.accessibleName().startsWith(QStringLiteral("The *launch* memo, Memo, Ready")));
    row.resize(420, 30);
    row.show();
    QCoreApplication::processEvents();
    // The row is far wider than its words, so a title that stretched would push the detail away.
    // The bound is the words' width plus 2 spare for the label and a gap of 8: for words 100 wide,
    // the detail starts at most 110 after the title does.
    EXPECT_LE(row.detail()->x() - row.title()->x(),
              row.title()->fontMetrics().horizontalAdvance(row.title()->text()) + 2 + 8)
        << "the kind and age follow the title's words";
    test::screenshotsLightAndDark(row, QStringLiteral("work-document-row"));
}

} // namespace
} // namespace keldra
