// The work card, its head row, its documents and the scope pill, as real widgets offscreen.

#include "WorkFixtures.h"

#include "support/RunTask.h"

#include "app/AppState.h"
#include "core/Clock.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Binding.h"
#include "ui/FavoriteStarButton.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "work/views/MacWorkCard.h"
#include "work/views/MacWorkChildRow.h"
#include "work/views/MacWorkDocumentsDisclosure.h"
#include "work/views/MacWorkRow.h"
#include "work/views/MacWorkScopeMenu.h"
#include "ui/StatusDot.h"
#include "ui/Symbols.h"
#include "work/views/WorkStatusLine.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace keldra {
namespace {

// Builds a task group whose root is a memo with id "root" and whose children are emails "doc-0",
// "doc-1" and so on; 0 gives no children. It sets no status and no Thread subject, so tests that
// need those add them. The last change is the fixtures' fixed time, not the present.
WorkListItem taskItem(int documents)
{
    WorkListItem item;
    item.row.id = QStringLiteral("task:t1");
    item.row.kind = WorkRow::Kind::taskGroup;
    item.row.taskId = test::t1;
    item.row.root = test::workAsset(QStringLiteral("root"), QStringLiteral("memo"), test::t1);
    item.row.root.title = QStringLiteral("**Launch** plan");
    for (int i = 0; i < documents; ++i)
        item.row.children.push_back(test::workAsset(QStringLiteral("doc-%1").arg(i), QStringLiteral("email"), test::t1));
    item.lastChange = test::workNow();
    return item;
}

// Builds an unselected card with an empty menu, 360 wide and as high as its hint. Without
// onToggleFavorite the head row gets no star button. Opened targets are appended to the vector
// when one is given and dropped otherwise; the card's callback holds its address, so the vector
// must outlive the card.
std::unique_ptr<MacWorkCard> cardOf(const WorkListItem& item, bool expanded, const AppState* appState = nullptr,
                                    std::function<void()> onToggleFavorite = {},
                                    std::vector<WorkTarget>* opened = nullptr)
{
    auto card = std::make_unique<MacWorkCard>(
        appState, item, false, expanded, [] {}, std::move(onToggleFavorite),
        [opened](const WorkTarget& target) {
            if (opened)
                opened->push_back(target);
        },
        MacWorkCard::Menu{});
    card->resize(360, card->sizeHint().height());
    return card;
}

TEST(MacWorkCardTest, TheDisclosureCountsTheDocumentsAlone)
{
    struct Case {
        int documents;
        bool expanded;
        const char* count; // none: no disclosure
        const char* name;
    };
    // The number is that of the children, the root not included. One child reads "1 document" in
    // the singular, and with none there is no disclosure even though the card is expanded.
    const Case cases[] = {
        {0, true, nullptr, nullptr},
        {1, false, "1 document", "Show documents"},
        {2, true, "2 documents", "Hide documents"},
        {3, false, "3 documents", "Show documents"},
    };
    for (const Case& test : cases) {
        const WorkListItem item = taskItem(test.documents);
        const auto card = cardOf(item, test.expanded);
        const QString label = QStringLiteral("%1 documents, expanded %2").arg(test.documents).arg(test.expanded);
        if (!test.count) {
            EXPECT_EQ(card->disclosure(), nullptr) << label.toStdString();
            EXPECT_TRUE(card->documentRows().empty()) << label.toStdString();
            continue;
        }
        ASSERT_NE(card->disclosure(), nullptr) << label.toStdString();
        EXPECT_EQ(card->disclosure()->text(), test.count);
        EXPECT_EQ(card->disclosure()->accessibleName(), test.name);
        // The count is offered under two accessible texts, the value and the description, and both
        // must agree with what is shown.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card->disclosure())->text(QAccessible::Value), test.count);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card->disclosure())->text(QAccessible::Description), test.count)
            << "where the desktop's bridge carries a text";
        std::vector<QString> listed;
        for (const MacWorkChildRow* row : card->documentRows())
            listed.push_back(row->assetId());
        std::vector<QString> children;
        // A collapsed card is expected to list no rows: for 3 documents not expanded, this list
        // stays empty although the item has three children.
        if (test.expanded)
            for (const WorkAsset& child : item.row.children)
                children.push_back(child.id);
        EXPECT_EQ(listed, children) << "the root is never listed among its documents";
    }
}

// Gives the text colour of the label with that name, or an invalid colour if there is no such
// label. An invalid colour equals no palette entry, so a missing label fails the comparison
// instead of crashing.
QColor inkOf(const QWidget& card, const char* name)
{
    const auto* label = card.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

TEST(MacWorkCardTest, TheCardAndItsLinesAreInTheirPaletteEntries)
{
    // The subject and the secondary words are set so that their labels exist; without them there
    // would be no ink to read.
    WorkListItem item = taskItem(1);
    item.row.threadSubject = QStringLiteral("Launch");
    item.status.secondary = QStringLiteral("3 of 7 tasks");
    struct Case {
        bool selected;
        QColor fill;
        std::optional<QColor> edge;
        QColor thread;
    };
    const Case cases[] = {
        {false, Palette::panelBackground(), Palette::softBorder(), Palette::strongSecondaryText()},
        {true, Palette::selectedSurface(), std::nullopt, Palette::accentSecondaryText()},
    };
    for (const Case& test : cases) {
        // Built directly, since cardOf makes unselected cards only.
        MacWorkCard card(nullptr, item, test.selected, true, [] {}, {}, [](const WorkTarget&) {}, MacWorkCard::Menu{});
        card.resize(360, card.sizeHint().height());
        const std::string label = test.selected ? "selected" : "not selected";
        const QImage picture = card.grab().toImage();
        const int middle = picture.height() / 2;
        // Halfway down the left side, pixel 6 lies inside the border on the bare fill, while pixel
        // 0 is the edge itself.
        EXPECT_EQ(picture.pixelColor(6, middle).rgb(), test.fill.rgb()) << label;
        const QColor edge = picture.pixelColor(0, middle);
        if (test.edge)
            EXPECT_EQ(edge.rgba(), test.edge->rgba()) << label << ": a one-point border";
        else
            EXPECT_NE(edge.rgb(), Palette::softBorder().rgb()) << label << ": no border";
        EXPECT_EQ(inkOf(card, "work-thread-subject-text"), test.thread) << label;
        // The tertiary ink, whichever the card.
        for (const char* name : {"work-secondary", "work-row-time", "work-child-kind"})
            EXPECT_EQ(inkOf(card, name), Palette::secondaryText()) << label << ": " << name;
    }
}

TEST(MacWorkCardTest, TheDocumentTheActiveTabShowsIsSemiboldAndADocumentWithoutStatusEndsBare)
{
    WorkListItem item = taskItem(2);
    // The two documents differ on purpose: doc-0 has a status and is not open, doc-1 is open and
    // has no status.
    item.memberStatus.insert(QStringLiteral("doc-0"), WorkStatusResult{.status = WorkStatus::ready,
                                                                      .words = QStringLiteral("Draft ready")});
    AppState appState;
    // The tab is opened before the card is built, so the card finds it active from the start.
    appState.open(MacSection::write, QStringLiteral("doc-1"), QStringLiteral("Title doc-1"), MacViewHint::default_);
    const auto card = cardOf(item, true, &appState);
    ASSERT_EQ(card->documentRows().size(), 2u);
    const MacWorkChildRow* ready = card->documentRows()[0];
    const MacWorkChildRow* open = card->documentRows()[1];
    EXPECT_FALSE(ready->isOpen());
    EXPECT_TRUE(open->isOpen());
    EXPECT_EQ(open->titleLabel()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(ready->titleLabel()->font().weight(), QFont::Normal);
    EXPECT_EQ(ready->accessibleName(), "Title doc-0, Email, Ready: Draft ready");
    // A document missing from memberStatus gets the empty status, and its spoken name then stops
    // after the kind, with no trailing comma.
    EXPECT_EQ(open->findChild<WorkStatusLine*>()->status(), WorkStatusResult::none());
    EXPECT_EQ(open->accessibleName(), "Title doc-1, Email");

    // The new tab belongs to the same task, which is not enough to mark a document. The card made
    // here is a temporary that lasts to the end of the statement, long enough for the row to be
    // asked.
    appState.open(MacSection::tasks, test::t1, QStringLiteral("Task"), MacViewHint::default_);
    EXPECT_FALSE(cardOf(item, true, &appState)->documentRows()[1]->isOpen()) << "only a write tab marks its document";
}

TEST(MacWorkCardTest, TheHeadRowSaysWhatItShowsAndOffersTheStarOnlyWhenAsked)
{
    WorkListItem item = taskItem(0);
    item.row.root.isFavorite = true;
    item.row.threadSubject = QStringLiteral("Launch _thread_");
    item.status = WorkStatusResult{.status = WorkStatus::needsYou, .words = QStringLiteral("Reply waiting"),
                                   .secondary = QStringLiteral("2 drafts")};
    const QString ago = MacWorkRow::relativeTime(item.lastChange, Clock::system().now());
    // The spoken label keeps the Markdown marks of the title and the subject, while the labels
    // read further down show both without them. The age is passed in, so the expected text uses
    // the very same words.
    EXPECT_EQ(MacWorkRow::accessibleLabel(item, ago),
              QStringLiteral("**Launch** plan, Memo, Favorite, Thread: Launch _thread_, Needs you: Reply waiting, 2 drafts, ")
                  + ago);

    auto card = cardOf(item, false);
    MacWorkRow* row = card->row();
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("work-row-title"))->text(), "Launch plan");
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("work-thread-subject-text"))->text(), "Launch thread");
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("work-secondary"))->text(), "2 drafts");
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("work-row-kind"))->text(), "Memo");
    EXPECT_EQ(row->star(), nullptr);
    EXPECT_NE(row->findChild<QLabel*>(QStringLiteral("work-row-favorite-mark")), nullptr) << "a plain star";
    EXPECT_TRUE(accessibility::isHidden(row->findChild<QWidget*>(QStringLiteral("work-row-badge"))))
        << "the kind badge is passed by";

    int toggles = 0;
    // Assigning here destroys the first card and its row with it. The earlier row pointer must not
    // be used from this line on, which is why the row is asked for again.
    card = cardOf(item, false, nullptr, [&] { ++toggles; });
    ASSERT_NE(card->row()->star(), nullptr);
    EXPECT_EQ(card->row()->star()->accessibleName(), "Unfavorite");
    // The click reaches the callback once. The item is a favorite, so the button is named for what
    // it would do, "Unfavorite".
    card->row()->star()->click();
    EXPECT_EQ(toggles, 1);

    // Takes away each optional part in turn. The checks expect the widgets to be absent, not
    // merely blank, and the spoken name to leave out its Thread part.
    item.row.root.isFavorite = false;
    item.row.threadSubject = QString();
    item.status = WorkStatusResult::none();
    card = cardOf(item, false);
    EXPECT_EQ(card->row()->findChild<QWidget*>(QStringLiteral("work-row-favorite-mark")), nullptr);
    EXPECT_EQ(card->row()->findChild<QWidget*>(QStringLiteral("work-thread-subject")), nullptr);
    EXPECT_EQ(card->row()->findChild<QWidget*>(QStringLiteral("work-secondary")), nullptr);
    EXPECT_FALSE(card->row()->accessibleName().contains(QStringLiteral("Thread:")));
}

TEST(MacWorkCardTest, LongWordsGiveWayWithinTheCardAndShortOnesShowWhole)
{
    WorkListItem item = taskItem(1);
    item.row.root.title = QStringLiteral("Prepare the quarterly budget review for the whole leadership team");
    item.status = WorkStatusResult{.status = WorkStatus::needsYou,
                                   .words = QStringLiteral("Shipped and waiting for the release notes. Mark done?")};
    item.memberStatus.insert(QStringLiteral("doc-0"), WorkStatusResult{.status = WorkStatus::ready,
                                                                      .words = QStringLiteral("Draft ready")});
    const auto card = cardOf(item, true);
    // The minimum must not grow with the words. If one label demanded its whole text, a narrow
    // list could not shrink the card.
    EXPECT_LE(card->minimumSizeHint().width(), 240) << "nothing on the card asks for more than a narrow list";
    // heightForWidth gives a negative number when height does not depend on width, in which case
    // the hint's height is taken.
    card->resize(400, card->heightForWidth(400) > 0 ? card->heightForWidth(400) : card->sizeHint().height());
    card->show();
    QCoreApplication::processEvents();
    const auto* documentStatus = card->documentRows()[0]->findChild<WorkStatusLine*>();
    // The short document status must keep its full width, unlike the long words in the head row,
    // which may be cut.
    EXPECT_GE(documentStatus->width(), MacWorkRow::wordsWidth(*documentStatus)) << "a document's status shows whole";
    const auto* rowStatus = card->row()->findChild<WorkStatusLine*>();
    EXPECT_GT(rowStatus->width(), rowStatus->dot()->width()) << "the row's words get room beside the dot";
    const auto* words = rowStatus->findChild<LineLimitedLabel*>(QStringLiteral("work-status-words"));
    ASSERT_NE(words, nullptr);
    // The label keeps the whole words apart from what it shows: fullText stays complete while text
    // holds the cut version.
    EXPECT_EQ(words->fullText(), item.status.words);
    EXPECT_TRUE(words->text().endsWith(u'\u2026')) << "words that give way end in an ellipsis: " << words->text().toStdString();
}

// Every symbol the work views draw by name is one the program carries.
TEST(MacWorkCardTest, TheSymbolsOfTheWorkViewsExist)
{
    // The names are plain strings, so a misspelt one would still compile; looking each up here
    // brings it out.
    for (const char* name : {"book.closed", "tray", "tray.full", "archivebox", "star", "star.fill", "star.slash",
                             "waveform", "checklist", "checkmark", "chevron.right", "chevron.down", "doc.fill",
                             "plus.rectangle.on.rectangle", "checkmark.circle", "tray.and.arrow.up",
                             "arrow.uturn.backward", "trash"})
        EXPECT_TRUE(Symbols::exists(QString::fromLatin1(name))) << name;
}

// A card kept on screen reads the age of its item as it is when drawn, on screen and when spoken.
TEST(MacWorkCardTest, TheAgeIsTheOneAtEachDrawing)
{
    WorkListItem item = taskItem(0);
    // Uses the real clock and a recent moment, so the wording of the age changes within the wait.
    // The fixtures' fixed time would not do.
    item.lastChange = Clock::system().now() - std::chrono::seconds(5);
    const auto card = cardOf(item, false);
    card->show();
    auto* time = card->row()->findChild<QLabel*>(QStringLiteral("work-row-time"));
    ASSERT_NE(time, nullptr);
    // Grabbing forces a drawing, and the age is set when drawing, so the first text is read only
    // after one.
    card->grab();
    const QString first = time->text();
    ASSERT_TRUE(test::waitUntil([&] {
        // Draws again on each try; without it the label could keep its old words however long the
        // test waited.
        card->grab();
        return time->text() != first;
    })) << "still " << first.toStdString();
    EXPECT_TRUE(card->row()->accessibleName().endsWith(QStringLiteral(", ") + time->text()))
        << card->row()->accessibleName().toStdString();
}

// Where the parts of a card stand, in a card wide enough for a short document title.
TEST(MacWorkCardTest, ThePartsOfACardStandWhereTheirTableSays)
{
    const auto card = cardOf(taskItem(1), true);
    card->resize(420, card->sizeHint().height());
    card->show();
    QCoreApplication::processEvents();
    const MacWorkChildRow* row = card->documentRows()[0];
    const auto* title = qobject_cast<const LineLimitedLabel*>(row->titleLabel());
    const auto* kind = row->findChild<QLabel*>(QStringLiteral("work-child-kind"));
    ASSERT_TRUE(title && kind);
    // Measured in the label's own font, so the expected width holds whichever font the platform
    // picks.
    const int words = title->fontMetrics().horizontalAdvance(title->fullText());
    struct Look {
        const char* what;
        int measured;
        int expected;
    };
    // For words 60 wide, say, the title starts at 28 and is 62 wide, so the kind starts at 28 + 62
    // + 6 = 96. Each entry is measured from the one before, so a shift in one part does not fail
    // the others.
    const Look looks[] = {
        {"a document's title starts after its 22-wide symbol and 6", title->x(), 22 + 6},
        {"a short document title takes the width of its words", title->width(), words + 2},
        {"the kind follows the title by 6", kind->x() - (title->x() + title->width()), 6},
    };
    for (const Look& look : looks)
        EXPECT_EQ(look.measured, look.expected) << look.what;
    EXPECT_EQ(title->text(), title->fullText()) << "a short title shows whole";
}

// Only the head row and the document rows take clicks: the padding and the gaps between the lines
// open nothing and show no menu.
TEST(MacWorkCardTest, ClicksBesideTheRowsOpenNothing)
{
    // Declared before the card, whose callback refers to it, so it is destroyed after the card.
    std::vector<WorkTarget> opened;
    // Built directly because this test needs a menu with an entry, and cardOf passes an empty one.
    // Otherwise no menu could show and the count below would prove nothing.
    const auto card = std::make_unique<MacWorkCard>(
        nullptr, taskItem(2), false, true, [] {}, std::function<void()>{},
        [&opened](const WorkTarget& target) { opened.push_back(target); },
        [](QMenu& menu, const WorkTarget&) { menu.addAction(QStringLiteral("Open in New Tab")); });
    card->resize(360, card->sizeHint().height());
    int menus = 0;
    // Closes a menu that does appear, so a failure ends in a wrong count and not in an open popup.
    QObject::connect(card.get(), &MacWorkCard::menuShown, [&menus](QMenu* menu) {
        ++menus;
        menu->close();
    });
    card->show();
    QCoreApplication::processEvents();
    const QRect first = card->documentRows()[0]->geometry();
    const QPoint firstInCard = card->documentRows()[0]->mapTo(card.get(), QPoint());
    // Halfway across the first row and 3 below its bottom edge. With a row starting at 80 and 24
    // high, that is 107. The check that follows makes sure the point falls on the documents'
    // container and not on a row.
    const QPoint gap(firstInCard.x() + first.width() / 2, firstInCard.y() + first.height() + 3);
    ASSERT_EQ(card->childAt(gap) ? card->childAt(gap)->objectName() : QString(),
              QStringLiteral("work-card-documents"))
        << "the point lies between the two documents";
    for (const QPoint at : {QPoint(4, 4), QPoint(card->width() - 4, card->height() - 4), gap}) {
        QWidget* under = card->childAt(at);
        // childAt gives null where the card itself lies bare, so the card is the target there. In
        // the other case the point is mapped into the child, since events carry coordinates local
        // to their receiver.
        QWidget* target = under ? under : card.get();
        const QPoint local = under ? under->mapFrom(card.get(), at) : at;
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
        // The left click above brings no context menu event, so one is sent by hand to the same
        // spot.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QCoreApplication::sendEvent(target, &menu);
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(menus, 0);
}

TEST(MacWorkCardTest, TheHeadRowOpensTheRowAndADocumentRowItsDocument)
{
    std::vector<WorkTarget> opened;
    const auto card = cardOf(taskItem(2), true, nullptr, {}, &opened);
    card->show();
    // Without a position the click lands in the middle of the widget. The head row must come
    // first, as the targets are then told apart by their order.
    QTest::mouseClick(card->row(), Qt::LeftButton);
    QTest::mouseClick(card->documentRows()[1], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    // A target without a child stands for the row as a whole; a document's row fills in the child.
    EXPECT_EQ(opened[0].child, std::nullopt);
    ASSERT_TRUE(opened[1].child);
    EXPECT_EQ(opened[1].child->id, "doc-1");
}

TEST(MacWorkScopeMenuTest, ThePillReadsTheScopeWithItsCountAndTheMenuPicksAScope)
{
    WorkScope scope = WorkScope::all;
    // The menu reads and writes the scope through these two functions. Changing the variable
    // directly, as done below, is therefore enough for the pill's text to follow.
    MacWorkScopeMenu menu({[&] { return scope; }, [&](WorkScope chosen) { scope = chosen; }});
    // Counts are given for two scopes only, so that a scope without one can be tried as well.
    menu.setCounts({{WorkScope::all, 7}, {WorkScope::needsYou, 3}});
    EXPECT_EQ(menu.labelText(), "All") << "all goes without a count";
    EXPECT_EQ(menu.objectName(), "work-scope");
    scope = WorkScope::quiet;
    EXPECT_EQ(menu.labelText(), "Quiet \u00B7 0") << "a scope the counts leave out counts 0";

    QMenu items;
    menu.buildMenu(items);
    QStringList names;
    for (QAction* action : items.actions())
        names << action->objectName();
    EXPECT_EQ(names, (QStringList{"work-scope-all", "work-scope-needsYou", "work-scope-working", "work-scope-inProgress",
                                  "work-scope-quiet", "work-scope-archived"}));
    // Index 1 is the needs-you entry by the order just checked. Its trigger goes through the
    // setter, and the label then takes its 3 from the counts.
    items.actions()[1]->trigger();
    EXPECT_EQ(scope, WorkScope::needsYou);
    EXPECT_EQ(menu.labelText(), "Needs you \u00B7 3");
    EXPECT_EQ(menu.accessibleName(), "Needs you \u00B7 3");
}

} // namespace
} // namespace keldra
