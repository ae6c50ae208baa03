/*
 * Checks the thread status card: what it draws for given fields, how it lays out and folds, and
 * which callbacks its controls reach. `ThreadStatusCardView` is driven by `Fields`, a presentation
 * plus flags and optional callbacks, passed at construction or later through `setFields`, which
 * redraws the card. A control appears when its callback is set and the state allows it. Parts are
 * found by object name and looked up again after a redraw, which can replace them. Tests that
 * override the shared appearance or motion setting, or the desktop's link handlers, put them back
 * at the end.
 */
#include "threads/views/ThreadStatusCardView.h"

#include "support/MidRun.h"
#include "support/OpenedLinks.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/MotionPreference.h"
#include "ui/Unfold.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Kind = ThreadStatusPresenter::Kind;
using Fields = ThreadStatusCardView::Fields;

// A reading with its optional parts filled. Some words are there to catch markup: the ampersand
// and the word in angle brackets must show as typed. One evidence id looks like a file address,
// although the card has to treat it as a mere id.
ThreadStatusPresenter::Presentation reading(Kind kind = Kind::readyForUser, QString label = "Your move")
{
    ThreadStatusPresenter::Presentation p;
    p.kind = kind;
    p.label = std::move(label);
    p.headline = "The supplier sent a revised quote";
    p.explanation = "They lowered the price & asked for an answer by Friday.";
    p.nextStep = ThreadStatusPresenter::NextStep{"Reply to <the> supplier", "You"};
    p.asOfText = "As of today, 9:14";
    p.evidence = {{"mail-1", "Email, Dec 14"}, {"file:///etc/passwd", "Note, Dec 15"}};
    return p;
}

// Returns what the user reads. Rich text is turned into plain text first, so escaped characters
// compare as themselves. A label that does not exist gives a marker, which keeps it apart from a
// label with empty text.
QString shownText(const ThreadStatusCardView& card, const char* name)
{
    const auto* label = card.findChild<QLabel*>(name);
    if (!label)
        return "<absent>";
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Texts in menu order, with " (off)" added to a disabled item. A card without the menu button
// gives an empty list.
QStringList menuItems(const ThreadStatusCardView& card)
{
    QStringList items;
    if (const auto* more = card.findChild<QToolButton*>("thread-status-more"))
        for (const QAction* action : more->menu()->actions())
            items << action->text() + (action->isEnabled() ? "" : " (off)");
    return items;
}

// Call it just for a card that has the menu button, since the button is used without a check. A
// text that matches no item gives null.
QAction* menuItem(const ThreadStatusCardView& card, const QString& text)
{
    for (QAction* action : card.findChild<QToolButton*>("thread-status-more")->menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST(ThreadStatusCardViewTest, EachKindShowsItsBadgeAndTheReading)
{
    struct Case {
        Kind kind;
        QString label;
        // Written as RRGGBB without alpha. A QColor built from such a value is opaque, so the
        // comparisons below are between opaque colours.
        QRgb lightText, lightFill, darkText;
    };
    const Case cases[] = {
        {Kind::readyForUser, "Your move", 0xB85520, 0xFFF7ED, 0xD0652A},
        {Kind::waiting, "Waiting", 0x2563EB, 0xEFF6FF, 0x2563EB},
        {Kind::unfolding, "Unfolding", 0x7C3AED, 0xF5F3FF, 0x7C3AED},
        {Kind::resolved, "Resolved", 0x2D6A4F, 0xF0FDF4, 0x7FC3A1},
        {Kind::unclear, "Unclear", 0x737373, 0xFFFFFF, 0xA39B95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const ThreadStatusCardView card(Fields{.presentation = reading(c.kind, c.label)});
        EXPECT_EQ(shownText(card, "thread-status-badge"), c.label);
        const auto colors = ThreadStatusCardView::badgeColors(c.kind);
        EXPECT_EQ(colors.text.light().rgb(), QColor(c.lightText).rgb());
        EXPECT_EQ(colors.text.dark().rgb(), QColor(c.darkText).rgb());
        EXPECT_EQ(colors.background.light().rgb(), QColor(c.lightFill).rgb());
        EXPECT_EQ(shownText(card, "thread-status-headline"), "The supplier sent a revised quote");
        EXPECT_EQ(shownText(card, "thread-status-explanation"),
                  "They lowered the price & asked for an answer by Friday.");
        EXPECT_EQ(shownText(card, "thread-status-next-step"), "Next (You): Reply to <the> supplier")
            << "the server's words stay plain text";
        EXPECT_EQ(shownText(card, "thread-status-as-of"), "As of today, 9:14");
        EXPECT_EQ(shownText(card, "thread-status-based-on"), "Based on");
        // A screen reader gets the presentation's own summary as the name of the whole card.
        EXPECT_EQ(card.findChild<QWidget*>("thread-status-card")->accessibleName(),
                  reading(c.kind, c.label).accessibilityText());
    }
}

TEST(ThreadStatusCardViewTest, WhatIsDrawnFollowsTheFields)
{
    // An empty callback is enough here, because what gets drawn depends on whether one is set.
    const auto act = [] {};
    struct Case {
        const char* name;
        Fields fields;
        bool card, refreshButton, error, collapsible;
        QStringList menu;
    };
    // A dismissed presentation still carries its full reading; it is the card that must hold it
    // back.
    auto hidden = reading();
    hidden.isDismissed = true;
    // The optional parts are taken out; their rows must then be gone, not just empty.
    auto bare = reading();
    bare.nextStep.reset();
    bare.asOfText.reset();
    bare.evidence.clear();
    // The refresh button needs `onRefresh` and a status that is out of date or refreshing, while
    // the menu item needs just the callback. A closed section draws neither card nor error. A
    // dismissed status keeps the card but has no menu and no refresh button, even with both
    // callbacks set and the status out of date.
    const Case cases[] = {
        {"closed hides card and error",
         {.presentation = reading(), .onRefresh = act, .errorMessage = "Could not refresh", .isOpen = false,
          .onToggle = act},
         false, false, false, true, {}},
        {"open shows the error under the card",
         {.presentation = reading(), .onRefresh = act, .errorMessage = "Could not refresh", .onToggle = act},
         true, false, true, true, {"Refresh status"}},
        {"current status: refresh only in the menu",
         {.presentation = reading(), .onDismiss = act, .onRefresh = act},
         true, false, false, false, {"Refresh status", "Hide status"}},
        {"out of date shows the button", {.presentation = reading(), .onRefresh = act, .isOutOfDate = true},
         true, true, false, false, {"Refresh status"}},
        {"refreshing turns the menu item off", {.presentation = reading(), .onRefresh = act, .isRefreshing = true},
         true, true, false, false, {"Refresh status (off)"}},
        {"no acts, no controls", {.presentation = reading(), .isOutOfDate = true}, true, false, false, false, {}},
        {"closed without header still draws the title", {.presentation = reading(), .isOpen = false},
         false, false, false, false, {}},
        {"hidden status", {.presentation = hidden, .onDismiss = act, .onRestore = act, .onRefresh = act,
                           .isOutOfDate = true},
         true, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ThreadStatusCardView card(c.fields);
        EXPECT_EQ(card.findChild<QWidget*>("thread-status-card") != nullptr, c.card);
        EXPECT_EQ(card.findChild<QWidget*>("thread-status-refresh") != nullptr, c.refreshButton);
        EXPECT_EQ(card.findChild<QWidget*>("thread-status-error") != nullptr, c.error);
        EXPECT_EQ(card.findChild<CollapsibleSectionHeader*>("thread-next-steps") != nullptr, c.collapsible);
        // The heading is either a clickable section header, when `onToggle` is set, or a plain
        // title, but not both.
        EXPECT_EQ(shownText(card, "thread-next-steps-title"), c.collapsible ? "<absent>" : "NEXT STEPS");
        EXPECT_EQ(menuItems(card), c.menu);
    }

    const ThreadStatusCardView hiddenCard(Fields{.presentation = hidden, .onRestore = act});
    EXPECT_EQ(shownText(hiddenCard, "thread-status-hidden"), "Status hidden");
    EXPECT_TRUE(hiddenCard.findChild<QWidget*>("thread-status-show"));
    for (const char* part : {"thread-status-badge", "thread-status-headline", "thread-status-evidence"})
        EXPECT_FALSE(hiddenCard.findChild<QWidget*>(part)) << part;
    EXPECT_EQ(hiddenCard.findChild<QWidget*>("thread-status-card")->accessibleName(), "Next steps, status hidden");
    // With no restore callback, a hidden status draws no button to bring it back.
    EXPECT_FALSE(ThreadStatusCardView(Fields{.presentation = hidden}).findChild<QWidget*>("thread-status-show"));

    const ThreadStatusCardView bareCard(Fields{.presentation = bare});
    for (const char* part : {"thread-status-next-step", "thread-status-as-of", "thread-status-evidence"})
        EXPECT_FALSE(bareCard.findChild<QWidget*>(part)) << part;
}

// The flexible gap is one of its row's items: the row's spacing on each side of it and at least 8
// points itself, kept at a narrow width too, where the badge gives way instead.
TEST(ThreadStatusCardViewTest, TheGapBeforeTheControlsHoldsAtANarrowWidth)
{
    const auto act = [] {};
    auto hidden = reading(Kind::readyForUser, "Waiting on the supplier's revised delivery date");
    hidden.isDismissed = true;
    const struct {
        const char* row;
        Fields fields;
        const char* before;
        const char* after;
        // The least distance in points between the two widgets: row spacing, the gap's own 8, row
        // spacing again. That makes 8 + 8 + 8 = 24 beside the badge and 12 + 8 + 12 = 32 in the
        // hidden row.
        int gap;
        // Narrower than the long badge: it must give way. 0: the card's own narrowest.
        int narrow;
    } cases[] = {
        {"refresh after the badge",
         {.presentation = reading(Kind::readyForUser, "Waiting on the supplier's revised delivery date"), .onRefresh = act,
          .isOutOfDate = true},
         "thread-status-badge", "thread-status-refresh", 8 + 8 + 8, 160},
        {"the menu after the badge",
         {.presentation = reading(Kind::readyForUser, "Waiting on the supplier's revised delivery date"), .onDismiss = act},
         "thread-status-badge", "thread-status-more", 8 + 8 + 8, 160},
        {"show after the hidden status", {.presentation = hidden, .onRestore = act}, "thread-status-hidden", "thread-status-show",
         12 + 8 + 12, 0},
    };
    for (const auto& c : cases) {
        QWidget page;
        // A child of the page but in no layout, so its width comes from the `setGeometry` call
        // below.
        auto* card = new ThreadStatusCardView(c.fields, &page);
        page.resize(600, 600);
        page.show();
        // First a roomy width, then one where the row runs short of space.
        for (const int width : {520, c.narrow ? c.narrow : card->minimumSizeHint().width()}) {
            SCOPED_TRACE(std::string(c.row) + " at " + std::to_string(width));
            // The height has to follow the width, because wrapped text needs more lines in a
            // narrow card.
            card->setGeometry(0, 0, width, card->heightForWidth(width));
            // Lets posted layout requests run; otherwise the positions read below could be those
            // of the width before.
            QCoreApplication::processEvents();
            const auto* before = card->findChild<QWidget*>(c.before);
            const auto* after = card->findChild<QWidget*>(c.after);
            ASSERT_TRUE(before && after);
            // Both edges are mapped to the card, so they compare correctly even if the widgets sit
            // in different inner parents.
            const int end = before->mapTo(card, QPoint(before->width(), 0)).x();
            // At least, not exactly: in a roomy card the flexible gap also takes up the spare
            // width.
            EXPECT_GE(after->mapTo(card, QPoint()).x() - end, c.gap);
            EXPECT_LE(after->mapTo(card, QPoint(after->width(), 0)).x(), width - 16) << "inside the card's padding";
        }
    }
}

TEST(ThreadStatusCardViewTest, ControlsCallTheirCallbacksAndRefreshLocksWhileItRuns)
{
    int refreshes = 0, dismissals = 0, restores = 0, toggles = 0;
    // The refresh callback is made before the card exists, so it captures this pointer by
    // reference and reads it when it is called.
    ThreadStatusCardView* view = nullptr;
    Fields fields{.presentation = reading()};
    fields.onDismiss = [&] { ++dismissals; };
    fields.onToggle = [&] { ++toggles; };
    // The owner redraws from inside the callback, as the detail model does once a refresh starts.
    fields.onRefresh = [&] {
        ++refreshes;
        // A copy to change and hand back, since the fields hold this very callback and `setFields`
        // replaces them.
        Fields next = view->fields();
        next.isRefreshing = true;
        // This redraws the card while the menu action that led here is still being handled, so the
        // view must not destroy its old controls on the spot.
        view->setFields(next);
    };
    ThreadStatusCardView card(fields);
    view = &card;

    // A second card, because the refresh button belongs to an out-of-date status and the first
    // card's status is current.
    ThreadStatusCardView outOfDate(Fields{.presentation = reading(), .onRefresh = [&] { ++refreshes; },
                                          .isOutOfDate = true});
    outOfDate.findChild<QToolButton*>("thread-status-refresh")->click();
    EXPECT_EQ(refreshes, 1);

    ASSERT_FALSE(card.findChild<QToolButton*>("thread-status-refresh")) << "a current status refreshes from the menu";
    menuItem(card, "Refresh status")->trigger();
    // Widgets replaced in the redraw leave by deferred deletion. Carrying it out here lets the
    // lookups below find the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(refreshes, 2);
    auto* refresh = card.findChild<QToolButton*>("thread-status-refresh");
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(refresh->accessibleName(), "Refreshing status");
    EXPECT_EQ(refresh->accessibleDescription(), "");
    // Qt ignores a click on a disabled button and a trigger on a disabled action, so the count
    // must stay at 2 although the callback is still set.
    refresh->click();
    menuItem(card, "Refresh status")->trigger();
    EXPECT_EQ(refreshes, 2) << "no second refresh while one runs";

    // Hiding the status and folding the section stay possible while a refresh runs.
    menuItem(card, "Hide status")->trigger();
    card.findChild<QAbstractButton*>("thread-next-steps")->click();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(toggles, 1);

    Fields hidden{.presentation = reading(), .onRestore = [&] { ++restores; }};
    // The same reading, now marked as dismissed, which swaps the usual controls for the show
    // button.
    hidden.presentation.isDismissed = true;
    card.setFields(hidden);
    card.findChild<QAbstractButton*>("thread-status-show")->click();
    EXPECT_EQ(restores, 1);
}

TEST(ThreadStatusCardViewTest, AnEvidenceChipSelectsItsEntryAndOpensNothing)
{
    test::OpenedLinks opened;
    // Qt now passes addresses of these schemes to `opened` instead of the desktop, so an attempt
    // to open one is recorded and starts no program.
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(scheme, &opened, "open");
    QStringList selected;
    const ThreadStatusCardView card(
        Fields{.presentation = reading(), .onSelectEvidence = [&](const QString& id) { selected << id; }});
    // The chips share one object name and are told apart by their order, which follows the
    // evidence list.
    const auto chips = card.findChildren<QAbstractButton*>("thread-evidence-chip");
    ASSERT_EQ(chips.size(), 2);
    // The name is made from the entry's label, not from its id.
    EXPECT_EQ(chips[1]->accessibleName(), "Show Note, Dec 15 in the evidence");
    for (QAbstractButton* chip : chips)
        chip->click();
    EXPECT_EQ(selected, (QStringList{"mail-1", "file:///etc/passwd"})) << "in the presentation's order";
    EXPECT_TRUE(opened.urls.empty()) << "an entry id is never opened as an address";
    // The handlers are global and point at a local object, so they have to be removed before that
    // object is destroyed.
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(scheme);
}

// Folding the next steps shrinks the card away as it fades under its heading, unfolding grows it
// back; the heading stays throughout, and with less motion the card goes and comes at once.
TEST(ThreadStatusCardViewTest, TheStepsFoldAndUnfoldUnderTheirHeading)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* card = new ThreadStatusCardView({.presentation = reading(), .isOpen = true, .onToggle = [] {}});
    column->addWidget(card);
    // The stretch takes up the spare height of the page, so the card can shrink and grow with its
    // content.
    column->addStretch(1);
    page.resize(560, 700);
    page.show();
    // The part that folds is the widget around the inner card. It is looked up anew on each call,
    // because folding deletes it and unfolding makes another; the result is null while there is
    // none.
    const auto steps = [&]() -> QWidget* {
        auto* inner = card->findChild<QWidget*>("thread-status-card");
        return inner ? inner->parentWidget() : nullptr;
    };
    ASSERT_NE(steps(), nullptr);
    // Waits for the first layout, because the height taken next serves as the start of the fold
    // and the end of the unfold.
    ASSERT_TRUE(test::waitUntil([&] { return steps()->height() > 40; }));
    const int full = steps()->height();
    const auto heading = [&] { return card->findChild<CollapsibleSectionHeader*>("thread-next-steps"); };

    Fields folded{.presentation = reading(), .isOpen = false, .onToggle = [] {}};
    card->setFields(folded);
    // The widget is deleted when the fold has ended. A guarded pointer turns null then, which the
    // two lambdas below check before they use it.
    const QPointer<QWidget> leaving = steps();
    ASSERT_NE(leaving, nullptr) << "the steps stay while they fold away";
    // Looks for a height on the way from full to 0 while the fold is moving; a card that vanished
    // at once would not show one.
    EXPECT_TRUE(test::seenBetween([&] { return leaving ? qreal(unfold::shownExtent(leaving)) : 0.0; }, full, 0,
                                  [&] { return leaving && unfold::moving(leaving); }));
    // Carries out the deferred deletion of the folded part, so that the lookup after it sees the
    // final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(steps(), nullptr);
    EXPECT_TRUE(heading()->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return card->height() >= heading()->sizeHint().height(); }))
        << "folded, the card keeps its heading's height";

    // Unfolding builds the steps at once, so they can be found straight away and then grow from 0
    // to the height measured before.
    card->setFields({.presentation = reading(), .isOpen = true, .onToggle = [] {}});
    ASSERT_NE(steps(), nullptr);
    EXPECT_TRUE(test::seenBetween([&] { return qreal(unfold::shownExtent(steps())); }, 0, full,
                                  [&] { return unfold::moving(steps()); }));
    EXPECT_TRUE(steps()->isVisible());
    EXPECT_TRUE(heading()->isVisible());

    // With less motion there is nothing to wait for: once the deferred deletions are carried out
    // the steps are gone, with no animation in between.
    MotionPreference::shared().setOverride(true);
    card->setFields(folded);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(steps(), nullptr);
    // The preference is a shared object, so the override is cleared for the tests that follow.
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST(ThreadStatusCardViewTest, Screenshots)
{
    const auto act = [] {};
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Out of date, with an error and the dismiss, refresh and toggle callbacks, so that
        // button, menu, error text and foldable heading all land in one picture.
        ThreadStatusCardView view(Fields{.presentation = reading(), .onDismiss = act, .onRefresh = act,
                                         .isOutOfDate = true, .errorMessage = "Could not refresh the status.",
                                         .onToggle = act});
        view.setAutoFillBackground(true);
        view.resize(520, view.heightForWidth(520));
        const QString appearance = dark ? "-dark" : "-light";
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(view, "thread-status-card" + appearance)));

        auto hidden = reading();
        hidden.isDismissed = true;
        // The same view goes from the full card to the hidden one, so the second picture also
        // covers a redraw through `setFields`.
        view.setFields(Fields{.presentation = hidden, .onRestore = act});
        view.layout()->activate(); // the window's minimum height still holds the taller card
        view.resize(520, view.heightForWidth(520));
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(view, "thread-status-card-hidden" + appearance)));
    }
    // Cleared once both looks are done, since the appearance is shared with other tests.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
