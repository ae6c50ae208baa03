/*
 * Checks how chat sections become widgets: where day dividers fall, which view a row gets, and how
 * the list pages, scrolls and updates as the model changes. The first tests call renderedSections
 * and the row class directly; the fixture's tests build a real list over a chat model and a tab
 * state. Most of those change the model, let the event loop run and then read the widgets, and
 * reading earlier could see the old state. Pointers to rows are kept across updates to tell a
 * rewritten row from a rebuilt one. Motion and appearance are shared settings, so a test that
 * overrides them has to put them back.
 */
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "chat/ChatTabState.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacAssetCard.h"
#include "chat/views/MacAssistantResponseView.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacChatMessageRow.h"
#include "chat/views/MacDateDivider.h"
#include "chat/views/MacRenderedSection.h"
#include "chat/views/MacUserQueryBubble.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Noon local time on a day in January, so that neighbouring hours stay on the same local day.
Timestamp localDay(int day, int hour = 12)
{
    // Without a zone QDateTime uses the machine's local one, which suits the tests that call
    // renderedSections without a zone.
    return timestamp::fromQDateTime(QDateTime(QDate(2025, 1, day), QTime(hour, 0)));
}

// The text is built from the id, so a test that knows the id knows the content: "q" gives
// "Question q".
DisplaySection question(const QString& id, Timestamp date = localDay(10))
{
    return DisplaySection::UserQuery{id, QStringLiteral("Question ") + id, date};
}

// Two calls with the same id stand for two states of one answer: the section and its single row
// keep their ids while the text and the streaming flag differ.
DisplaySection answer(const QString& id, const QString& text, bool streaming = false, Timestamp date = localDay(10))
{
    return DisplaySection::AssistantResponse{
        id, {DisplayRow::Text{id + QStringLiteral("-response"), QStringLiteral("Response"), text}}, date, streaming};
}

// Oldest first, q0 upwards, all on one day. The paging tests read from the first id how many
// sections were left out.
std::vector<DisplaySection> questions(int count)
{
    std::vector<DisplaySection> sections;
    for (int i = 0; i < count; ++i)
        sections.push_back(question(QStringLiteral("q%1").arg(i)));
    return sections;
}

// An instant given by its wall-clock time in the zone.
Timestamp wallClock(const QTimeZone& zone, int day, int hour, int minute = 0, int second = 0)
{
    // The zone is passed in, so these instants do not depend on where the tests run.
    return timestamp::fromQDateTime(QDateTime(QDate(2025, 1, day), QTime(hour, minute, second), zone));
}

// Minutes past midnight on the day summer time begins in Berlin, counted in wall-clock hours: 24
// is the next day's first hour.
Timestamp summerStart(const QTimeZone& zone, int hour, int minute)
{
    const QDate day(2025, 3, 30);
    // Hour 24 splits into one day more and hour 0, so (24, 10) is 00:10 on 31 March. The callers
    // use hours 0, 23 and 24, clear of the hour from 02:00 to 03:00 that is skipped that morning.
    return timestamp::fromQDateTime(QDateTime(day.addDays(hour / 24), QTime(hour % 24, minute), zone));
}

// An answer with one row of every kind.
DisplaySection everyRowAnswer(const QString& id)
{
    AgentProgress progress;
    progress.plan = {{QStringLiteral("Load the signups"), AgentProgress::Item::State::done},
                     {QStringLiteral("Draw the chart"), AgentProgress::Item::State::doing}};
    progress.budgetUsd = 2;
    progress.budgetMs = 600000;
    ToolUseItem search;
    search.tool = QStringLiteral("searchEmails");
    search.functionName = QStringLiteral("searchEmails");
    NotebookCard card;
    card.notebookAssetId = QStringLiteral("asset-notes");
    card.title = QStringLiteral("Signups by week");
    const auto text = [&](const char* suffix, const char* label, const char* content) {
        // The section's id in front and a different suffix per row keep the row ids distinct,
        // which the check of the shown row ids relies on.
        return DisplayRow::Text{id + QLatin1String(suffix), QLatin1String(label), QLatin1String(content)};
    };
    return DisplaySection::AssistantResponse{
        id,
        {text("-reasoning", "Reasoning", "The launch is on Friday."), text("-response", "Response", "Here is the **week**."),
         text("-proposed", "Proposed", "Move the review."), text("-question", "Question", "Should the page wait?"),
         DisplayRow::BulletList{id + QStringLiteral("-mainPoints"), QStringLiteral("Main Points"), {"Kit", "Page"}},
         DisplayRow::NumberedList{id + QStringLiteral("-actionItems"), QStringLiteral("Potential actions"), {"Book", "Send"}},
         DisplayRow::Instructions{id + QStringLiteral("-instructions"), QStringLiteral("Instructions"), QStringLiteral("Run *it*")},
         DisplayRow::ToolUse{id + QStringLiteral("-toolUse"), {search}},
         DisplayRow::AgentProgressRow{id + QStringLiteral("-progress"), progress},
         DisplayRow::NotebookCardRow{id + QStringLiteral("-notebook"), card, progress}},
        localDay(10),
        false};
}

TEST(MacRenderedSectionTest, ADividerStandsAboveTheFirstSectionAndEachNewDayOfTheZone)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone utc = QTimeZone::utc();
    // Named zones come from time zone data that a machine may lack. Stopping here keeps that apart
    // from a misplaced divider.
    ASSERT_TRUE(berlin.isValid());
    // The two vectors run in parallel: the flag at a position says whether the section with that
    // date gets a divider above it.
    struct Case {
        const char* name;
        QTimeZone zone;
        std::vector<Timestamp> dates;
        std::vector<bool> dividers;
    };
    // In the case that goes from the 10th to the 12th and back to the 11th, the last section gets
    // a divider too: a section is compared with the one just before it, and a change of day counts
    // in either direction. The pair in Berlin and in UTC uses the same two instants, so the zone
    // alone makes the difference.
    const Case cases[] = {
        {"the only section", berlin, {wallClock(berlin, 10, 12)}, {true}},
        {"a second apart across midnight", berlin,
         {wallClock(berlin, 10, 23, 59, 59), wallClock(berlin, 11, 0, 0, 0)}, {true, true}},
        {"hours apart on one day", berlin, {wallClock(berlin, 10, 0, 30), wallClock(berlin, 10, 23, 30)}, {true, false}},
        // 22:30 and 23:30 UTC are 23:30 and 00:30 in Berlin in January.
        {"midnight of the zone, not of UTC", berlin, {wallClock(utc, 10, 22, 30), wallClock(utc, 10, 23, 30)}, {true, true}},
        {"the same instants in UTC", utc, {wallClock(utc, 10, 22, 30), wallClock(utc, 10, 23, 30)}, {true, false}},
        {"a later day, then back", berlin,
         {wallClock(berlin, 10, 9), wallClock(berlin, 12, 9), wallClock(berlin, 12, 18), wallClock(berlin, 11, 9)},
         {true, true, false, true}},
        // Summer time begins on 30 March: that day has 23 hours.
        {"across the short day of summer time", berlin,
         {summerStart(berlin, 0, 30), summerStart(berlin, 23, 30), summerStart(berlin, 23, 59), summerStart(berlin, 24, 10)},
         {true, false, false, true}},
        {"nothing", berlin, {}, {}},
    };
    for (const Case& test : cases) {
        std::vector<DisplaySection> sections;
        // The size before the push gives the ids q0, q1 and so on, distinct within a case.
        for (const Timestamp date : test.dates)
            sections.push_back(question(QStringLiteral("q%1").arg(sections.size()), date));
        const std::vector<MacRenderedSection> rendered = renderedSections(sections, test.zone);
        std::vector<bool> dividers;
        for (std::size_t index = 0; index < rendered.size(); ++index) {
            // The same id at the same position means that nothing was reordered. A wrong number of
            // entries shows up when the flags are compared after the loop.
            EXPECT_EQ(rendered[index].id(), sections[index].id()) << test.name;
            dividers.push_back(rendered[index].showDateDivider);
        }
        EXPECT_EQ(dividers, test.dividers) << test.name;
    }
}

TEST(MacRenderedSectionTest, AChangedSectionOrFlagComparesUnequal)
{
    // The base value. The equal one is built afresh, so the comparison goes by content; the three
    // unequal ones each change a single thing: the divider flag, the text or the streaming state.
    const MacRenderedSection streaming{answer(QStringLiteral("a"), QStringLiteral("Par"), true), false};
    EXPECT_EQ(streaming, (MacRenderedSection{answer(QStringLiteral("a"), QStringLiteral("Par"), true), false}));
    EXPECT_NE(streaming, (MacRenderedSection{answer(QStringLiteral("a"), QStringLiteral("Par"), true), true}));
    EXPECT_NE(streaming, (MacRenderedSection{answer(QStringLiteral("a"), QStringLiteral("Partial"), true), false}));
    EXPECT_NE(streaming, (MacRenderedSection{answer(QStringLiteral("a"), QStringLiteral("Par"), false), false}));
}

TEST(MacChatMessageRowTest, EachCaseGetsItsViewAndADocumentSectionTakesNoSpace)
{
    // On the stack and parent of all the widgets below, so it deletes them when the test ends,
    // also after a fatal failure.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The one gap the position check allows. The upper widget covers 0 to 19, so the lower one
    // must start at 19 + 1 + 10 = 30; a second gap around the document row would make it 40.
    layout->setSpacing(10);
    auto* above = new QWidget(&column);
    above->setFixedHeight(20);
    auto* user = new MacChatMessageRow(question(QStringLiteral("q")), &column);
    auto* reply = new MacChatMessageRow(answer(QStringLiteral("a"), QStringLiteral("Par"), true), &column);
    auto* document = new MacChatMessageRow(
        DisplaySection::AssetCard{QStringLiteral("c"), QStringLiteral("asset-1"), QStringLiteral("draft"),
                                  QStringLiteral("A brief"), localDay(10)},
        &column);
    auto* below = new QWidget(&column);
    below->setFixedHeight(20);
    // The cast gives the braced list a single element type, without which the loop does not
    // compile. The other two rows stay out of the layout, as the test looks at their views and not
    // at their places.
    for (QWidget* widget : {above, static_cast<QWidget*>(document), below})
        layout->addWidget(widget);
    // Takes up the height left over from the 200, which the layout could otherwise spread between
    // the widgets and so spoil the position check.
    layout->addStretch(1);
    column.resize(600, 200);
    column.show();
    // Asked outright to show, the row must still be hidden below. It is not enough for it to start
    // out hidden.
    document->show();
    QApplication::processEvents();

    // The accessors return null for the other kind of section, so a row is checked both for the
    // view it has and for the one it lacks.
    ASSERT_NE(user->userQuery(), nullptr);
    EXPECT_EQ(user->userQuery()->content(), "Question q");
    EXPECT_EQ(user->assistantResponse(), nullptr);
    ASSERT_NE(reply->assistantResponse(), nullptr);
    EXPECT_EQ(reply->userQuery(), nullptr);
    EXPECT_TRUE(reply->assistantResponse()->isStreaming());

    EXPECT_TRUE(document->drawsNothing());
    EXPECT_FALSE(document->isVisible());
    EXPECT_TRUE(document->findChildren<QWidget*>().isEmpty());
    // Only one gap between its neighbours: the row adds neither height nor spacing.
    EXPECT_EQ(below->y(), above->geometry().bottom() + 1 + 10);

    // A rewritten answer keeps its view, and with it the view's own state.
    MacAssistantResponseView* view = reply->assistantResponse();
    reply->setSection(answer(QStringLiteral("a"), QStringLiteral("Partial answer"), false));
    EXPECT_EQ(reply->assistantResponse(), view);
    EXPECT_FALSE(view->isStreaming());
}

// The list of a tab's chat over its own window state; the test drives the tab's model directly.
class MacChatMessageListTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The open home tab gives tests something to count
    // against, and the motion override holds until a test replaces it.
    MacChatMessageListTest()
    {
        appState.openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
        MotionPreference::shared().setOverride(true);
    }

    // The preference outlives the fixture, so the override is lifted here. A destructor runs even
    // when a fatal assertion has left the test body early.
    ~MacChatMessageListTest() override { MotionPreference::shared().setOverride(std::nullopt); }

    ChatTabState& tab() { return session->state<ChatTabState>(); }
    ChatViewModel& chat() { return tab().viewModel(); }

    // Built on the first call, so a test can prepare the model before the list sees it. Later
    // calls return the same list, and each call runs the event loop, which lets pending updates
    // arrive.
    MacChatMessageList& list()
    {
        if (!list_) {
            list_ = std::make_unique<MacChatMessageList>(MacChatMessageList::Inputs{
                .chat = &chat(),
                .tab = &tab(),
                .openAsset = [this](const QString& id) {
                    // Opening goes to this fixture's AppState, so a test sees from the tabs
                    // whether a card was opened and with which id.
                    appState.openTab(MacSection::write, id, QStringLiteral("Document"), MacViewHint::default_);
                }});
            // A fixed size makes overflow and scrolling predictable, and the list must be shown
            // because isVisible() is false for children of a hidden window.
            list_->resize(800, 600);
            list_->show();
        }
        QApplication::processEvents();
        return *list_;
    }

    // Accepts null, so a view that was not created and one that is hidden both count as not shown.
    static bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

    // Members are destroyed in reverse order: the list goes first, while the session and the
    // AppState it points to are still alive. Keep list_ last.
    AppState appState;
    std::shared_ptr<MacTabSession> session =
        std::make_shared<MacTabSession>(QStringLiteral("tab-1"), MacSection::home, QStringLiteral("chat-1"), true);
    std::unique_ptr<MacChatMessageList> list_;
};

TEST_F(MacChatMessageListTest, LoadingShowsOnlyThePlaceholderAndAnEmptyChatTheSuggestions)
{
    // Counted before anything is clicked, to show at the end that the tile opened no tab.
    const std::size_t tabs = appState.tabs().size();
    // Set before the first call of list(), so the list is built while loading. The chat has no
    // sections at this point, and it is the loading flag alone that must hold back the empty
    // state.
    chat().setIsLoadingHistory(true);
    MacChatMessageList& view = list();
    EXPECT_TRUE(shown(view.skeleton()));
    EXPECT_FALSE(shown(view.emptyState()));

    chat().setIsLoadingHistory(false);
    QApplication::processEvents();
    EXPECT_FALSE(shown(view.skeleton()));
    ASSERT_TRUE(shown(view.emptyState()));
    QStringList titles;
    for (auto* tile : view.emptyState()->findChildren<QAbstractButton*>(QStringLiteral("chat-suggestion-tile")))
        titles << tile->text();
    EXPECT_EQ(titles, QStringList({"Quick capture", "Import file", "Connect app"}));
    // The tiles carry no action.
    view.emptyState()->findChildren<QAbstractButton*>(QStringLiteral("chat-suggestion-tile")).front()->click();
    EXPECT_TRUE(chat().sections().empty());
    EXPECT_EQ(appState.tabs().size(), tabs);

    // One section is enough to end the empty state.
    chat().setSections({question(QStringLiteral("q"))});
    QApplication::processEvents();
    EXPECT_FALSE(shown(view.emptyState()));
    EXPECT_FALSE(shown(view.skeleton()));
}

// A centred column: each child on the column's middle, 12 apart, the fixed gaps counting as children.
TEST_F(MacChatMessageListTest, TheEmptyStateIsAColumnCentredOnItsMiddle)
{
    MacChatMessageList& view = list();
    QWidget* state = view.emptyState();
    ASSERT_TRUE(shown(state));
    const auto* symbol = state->findChild<QLabel*>(QStringLiteral("chat-empty-symbol"));
    const auto* title = state->findChild<QLabel*>(QStringLiteral("chat-empty-title"));
    const auto* subtitle = state->findChild<QLabel*>(QStringLiteral("chat-empty-subtitle"));
    ASSERT_TRUE(symbol && title && subtitle);
    const int middle = state->width() / 2;
    for (const QLabel* label : {symbol, title, subtitle}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // A label as wide as the column is centred whatever its alignment, so the test works out
        // where the content inside it is drawn.
        const QRect drawn = label->contentsRect();
        // The symbol is a pixmap, whose pixel count grows with the screen's scale; its
        // device-independent size is in the same units as the layout. The text labels are measured
        // with their own font.
        const QSize content = label->objectName() == QLatin1String("chat-empty-symbol")
                                  ? label->pixmap().deviceIndependentSize().toSize()
                                  : label->fontMetrics().size(0, label->text());
        // Where the content is drawn inside the label, by its alignment.
        const QRect placed = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                 content.boundedTo(drawn.size()), drawn);
        // Mapped into the empty state's coordinates to be comparable with its middle. Halving
        // whole numbers rounds, hence the tolerance of 1.
        EXPECT_NEAR(label->mapTo(state, placed.center()).x(), middle, 1);
    }
    // The leading gap of 60 counts as the first child, so the symbol comes one spacing of 12 after
    // it, at 72.
    EXPECT_EQ(symbol->y(), 60 + 12);
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height, hence the
    // + 1 before the spacing.
    EXPECT_EQ(title->y(), symbol->geometry().bottom() + 1 + 12);
    EXPECT_EQ(subtitle->y(), title->geometry().bottom() + 1 + 12);
    // Then a 20-point gap, 12 either side of it, and the tiles.
    const auto tiles = state->findChildren<QAbstractButton*>(QStringLiteral("chat-suggestion-tile"));
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_EQ(tiles.front()->y(), subtitle->geometry().bottom() + 1 + 12 + 20 + 12);
}

// The tiles' looks by value in each appearance: the card fill inside its border, the title's ink
// (its strongest pixel against the fill) and the shadow's reach, blur 8 around an offset of 2 down.
TEST_F(MacChatMessageListTest, SuggestionTilesLookAsTheirTableSays)
{
    struct Look {
        bool dark;
        const char* fill;
        const char* border;
        const char* title;
    };
    const Look looks[] = {
        {false, "#fbf6f4", "#e0d0c7", "#171717"},
        {true, "#24201d", "#3b3430", "#f3eeea"},
    };
    MacChatMessageList& view = list();
    for (const Look& look : looks) {
        SCOPED_TRACE(look.dark);
        // Appearance is shared, so the switch reaches the existing tiles; the event loop has to
        // run before they are captured.
        Appearance::shared().setOverride(look.dark);
        QApplication::processEvents();
        for (auto* tile : view.emptyState()->findChildren<QAbstractButton*>(QStringLiteral("chat-suggestion-tile"))) {
            SCOPED_TRACE(tile->text().toStdString());
            // The flag becomes 0 or 1 at the end of the name, which keeps the light and dark
            // captures apart.
            const QImage face = test::takeScreenshot(*tile, QStringLiteral("chat-suggestion-tile-")
                                                                + QString::number(int(look.dark)));
            // Right of the symbol square, above the title: nothing but the card's fill.
            EXPECT_EQ(test::hex(face.pixelColor(face.width() - 24, 24)), look.fill);
            EXPECT_EQ(test::hex(face.pixelColor(face.width() / 2, face.height() - 1)), look.border);
            // The title's line starts 8 below the 36-point square inside the 16-point padding.
            const QColor fill(look.fill);
            // Starts as the fill itself, at distance 0, so the first differing pixel replaces it.
            // Glyph edges are blends of fill and ink, so the pixel farthest from the fill is the
            // pure ink. The absolute difference serves dark text on light and light text on dark
            // alike.
            QColor ink = fill;
            const auto distance = [&](const QColor& colour) {
                return std::abs(colour.lightness() - fill.lightness());
            };
            // Rows 60 to 73, from the left padding to the middle of the tile.
            for (int y = 16 + 36 + 8; y < 16 + 36 + 8 + 14; ++y)
                for (int x = 16; x < face.width() / 2; ++x)
                    if (const QColor pixel = face.pixelColor(x, y); distance(pixel) > distance(ink))
                        ink = pixel;
            EXPECT_EQ(test::hex(ink), look.title);
            ASSERT_NE(tile->graphicsEffect(), nullptr);
            // The blur adds 8 on each side and the offset moves the shadow 2 down: 8 - 2 = 6 above
            // the tile, 8 + 2 = 10 below it.
            EXPECT_EQ(tile->graphicsEffect()->boundingRect(), QRectF(tile->rect()).adjusted(-8, -6, 8, 10));
        }
    }
    // Lifts the override, so that later tests in the same process do not inherit the dark look of
    // the last round.
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(MacChatMessageListTest, ANewSectionFadesInWithAnEaseInOverAFifthOfASecond)
{
    // Replaces the fixture's override, as the fade is what is tested here. It is set before the
    // list is built.
    MotionPreference::shared().setOverride(false);
    // This question is there when the list is built, so the answer added afterwards is the new
    // section whose fade is examined.
    chat().setSections({question(QStringLiteral("q"))});
    MacChatMessageList& view = list();
    chat().setSections({question(QStringLiteral("q")), answer(QStringLiteral("a"), QStringLiteral("Hello"))});
    QApplication::processEvents();
    MacChatMessageRow* row = view.messageRow(QStringLiteral("a"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->graphicsEffect(), nullptr);
    // The animation is looked up among the children of the row's effect, so it has to be parented
    // there and still exist after one pass of the event loop.
    const QList<QPropertyAnimation*> fades = row->graphicsEffect()->findChildren<QPropertyAnimation*>();
    ASSERT_EQ(fades.size(), 1);
    EXPECT_EQ(fades.front()->duration(), 200);
    // At 0 and 1 an ease-in and a straight line agree, so the curve is compared at points in
    // between.
    for (const qreal progress : {0.25, 0.5, 0.75})
        EXPECT_DOUBLE_EQ(fades.front()->easingCurve().valueForProgress(progress),
                         Easing::easeIn().valueForProgress(progress))
            << progress;
}

TEST_F(MacChatMessageListTest, OlderSectionsPageInByEighty)
{
    struct Case {
        int sections;
        bool button;
        int hidden;
    };
    // Around the limit of 80: exactly 80 hides nothing, 81 hides one, 200 hides 200 - 80 = 120.
    for (const Case& test : {Case{80, false, 0}, Case{81, true, 1}, Case{200, true, 120}}) {
        EXPECT_EQ(MacChatMessageList::hiddenSectionCount(test.sections, 80), test.hidden) << test.sections;
        EXPECT_EQ(MacChatMessageList::visibleSections(questions(test.sections), 80).size(),
                  std::min<std::size_t>(test.sections, 80));
    }

    chat().setSections(questions(81));
    MacChatMessageList& view = list();
    ASSERT_TRUE(shown(view.loadOlderButton()));
    // Of q0 to q80 the oldest is left out, and it has no row at all, not a hidden one.
    EXPECT_EQ(view.shownSectionIds().size(), 80u);
    EXPECT_EQ(view.shownSectionIds().front(), "q1");
    EXPECT_EQ(view.messageRow(QStringLiteral("q0")), nullptr);

    view.loadOlderButton()->click();
    QApplication::processEvents();
    // The limit grows by a whole page, from 80 to 160, though just 81 sections exist. It is not
    // cut down to their number.
    EXPECT_EQ(tab().visibleSectionsCount(), 160);
    EXPECT_EQ(view.shownSectionIds().size(), 81u);
    EXPECT_EQ(view.shownSectionIds().front(), "q0");
    EXPECT_FALSE(shown(view.loadOlderButton()));

    // The window counts from the newest: new sections push the oldest out again.
    chat().setSections(questions(161));
    QApplication::processEvents();
    // With the limit still at 160, 161 sections leave one hidden: q0 is out again and the button
    // is back.
    EXPECT_TRUE(shown(view.loadOlderButton()));
    EXPECT_EQ(view.shownSectionIds().front(), "q1");
}

TEST_F(MacChatMessageListTest, ADateDividerStartsEachLocalDay)
{
    // Two sections on each of two days. The last is at 23:00, late but still on the 11th, so it
    // starts no new day.
    const std::vector<DisplaySection> sections{
        question(QStringLiteral("a"), localDay(10, 9)), answer(QStringLiteral("b"), QStringLiteral("Hi"), false, localDay(10, 10)),
        question(QStringLiteral("c"), localDay(11, 9)), answer(QStringLiteral("d"), QStringLiteral("Yes"), false, localDay(11, 23))};
    std::vector<bool> dividers;
    for (const MacRenderedSection& rendered : renderedSections(sections))
        dividers.push_back(rendered.showDateDivider);
    EXPECT_EQ(dividers, (std::vector<bool>{true, false, true, false}));

    chat().setSections(sections);
    MacChatMessageList& view = list();
    EXPECT_TRUE(shown(view.dateDivider(QStringLiteral("a"))));
    // A section without a divider has none created, so the accessor gives null.
    EXPECT_EQ(view.dateDivider(QStringLiteral("b")), nullptr);
    EXPECT_TRUE(shown(view.dateDivider(QStringLiteral("c"))));
    // The label function also takes the current time, so the expected text is computed with it and
    // not written as a literal.
    EXPECT_EQ(view.dateDivider(QStringLiteral("c"))->text(),
              MacDateDivider::dateDividerLabel(localDay(11, 9), timestamp::fromQDateTime(QDateTime::currentDateTimeUtc())));

    // Paging the first section out moves the first divider to the new first section.
    tab().setVisibleSectionsCount(3);
    QApplication::processEvents();
    // Section b follows a on the same day and had no divider before. Now it is the first one
    // shown, so dividers are worked out from the visible window and not from the whole chat.
    EXPECT_TRUE(shown(view.dateDivider(QStringLiteral("b"))));
}

TEST_F(MacChatMessageListTest, OnlyAnAssetCardWithAnIdOpensItsDocument)
{
    // Three cards that differ in the id of their asset: none, an empty one and a real one. The
    // first two must behave alike.
    chat().setSections({DisplaySection::AssetCard{QStringLiteral("m1-asset-tile"), std::nullopt, QStringLiteral("report"),
                                                  QStringLiteral("Q1 summary"), localDay(10)},
                        DisplaySection::AssetCard{QStringLiteral("m2-asset-tile"), QString(), QStringLiteral("report"),
                                                  QStringLiteral("Q2 summary"), localDay(10)},
                        DisplaySection::AssetCard{QStringLiteral("m3-asset-tile"), QStringLiteral("asset-9"),
                                                  QStringLiteral("report"), QStringLiteral("Q3 summary"), localDay(10)}});
    MacChatMessageList& view = list();
    const std::size_t tabs = appState.tabs().size();
    for (const char* id : {"m1-asset-tile", "m2-asset-tile"}) {
        MacAssetCard* card = view.assetCard(QString::fromLatin1(id));
        ASSERT_NE(card, nullptr) << id;
        EXPECT_FALSE(card->canOpen()) << id;
        // No button is created for them, so there is nothing that a click could reach.
        EXPECT_EQ(card->openButton(), nullptr) << id;
    }
    EXPECT_EQ(appState.tabs().size(), tabs);

    ASSERT_NE(view.assetCard(QStringLiteral("m3-asset-tile"))->openButton(), nullptr);
    view.assetCard(QStringLiteral("m3-asset-tile"))->openButton()->click();
    // The click passes through the fixture's openAsset: the item id comes from the card, while the
    // section and the title are the ones the fixture fills in.
    ASSERT_TRUE(appState.activeTab());
    EXPECT_EQ(appState.activeTab()->section, MacSection::write);
    EXPECT_EQ(appState.activeTab()->itemId, "asset-9");
    EXPECT_EQ(appState.activeTab()->title, "Document");
}

TEST_F(MacChatMessageListTest, AStreamingAnswerIsRewrittenInItsRowAndTheListFollowsTheEnd)
{
    // Thirty questions before the answer make the column taller than the 600-high list. Without
    // overflow the scroll checks would hold trivially, which is why the bar's maximum is asserted
    // below.
    std::vector<DisplaySection> sections = questions(30);
    sections.push_back(answer(QStringLiteral("a1"), QStringLiteral("Par"), true));
    chat().setSections(sections);
    chat().setIsStreaming(true);
    MacChatMessageList& view = list();
    // Kept to show later that the rewrite went into the same row widget.
    MacChatMessageRow* row = view.messageRow(QStringLiteral("a1"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->assistantResponse(), nullptr);

    // The user scrolls up; a rewrite raises the revision and the list goes back to the end.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    // Same id, longer text: to the list this is a new state of the section it already shows.
    sections.back() = answer(QStringLiteral("a1"), QStringLiteral("Partial answer"), true);
    chat().setSections(sections);
    chat().raiseScrollRevision();
    QApplication::processEvents();
    EXPECT_EQ(view.messageRow(QStringLiteral("a1")), row);
    // The view's rows are compared by value with the section just handed to the model, so a stale
    // text fails.
    EXPECT_EQ(row->assistantResponse()->rows(), std::get<DisplaySection::AssistantResponse>(sections.back().value).rows);
    EXPECT_TRUE(view.isAtBottom());
    EXPECT_TRUE(view.lastScrollAnimated());

    // The end of an answer scrolls too.
    bar->setValue(0);
    // Read just before streaming ends, so the single extra scroll counted below belongs to that
    // change; two scrolls would fail as well.
    const int before = view.scrollsToBottom();
    chat().setIsStreaming(false);
    QApplication::processEvents();
    EXPECT_EQ(view.scrollsToBottom(), before + 1);
    EXPECT_TRUE(view.isAtBottom());
    EXPECT_EQ(view.bottomAnchor()->objectName(), "mac-chat-bottom");
}

// The widgets of the shown sections, top to bottom, as ids: "divider:" and the id for a divider.
// Each must start below the one above it, as tall as it asks to be at the column's width.
std::vector<QString> columnFromTop(const MacChatMessageList& view)
{
    // Collected as geometry and id and then sorted, because the order on screen is what is tested.
    // The order of the ids alone would not show a misplaced widget.
    std::vector<std::pair<QRect, QString>> placed;
    for (const QString& id : view.shownSectionIds()) {
        // A section is shown either by a message row or by an asset card. The card is looked up
        // when there is no row, and the cast gives both branches one type.
        QWidget* row = view.messageRow(id) ? static_cast<QWidget*>(view.messageRow(id)) : view.assetCard(id);
        // Absent and hidden widgets are skipped, so they take no part in the overlap check.
        if (row && row->isVisible())
            placed.emplace_back(row->geometry(), id);
        if (const MacDateDivider* divider = view.dateDivider(id); divider && divider->isVisible())
            placed.emplace_back(divider->geometry(), QStringLiteral("divider:") + id);
    }
    // geometry() is relative to the parent, so comparing rows, cards and dividers takes them all
    // to be children of one column.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first.y() < b.first.y(); });
    std::vector<QString> ids;
    for (std::size_t index = 0; index < placed.size(); ++index) {
        const auto& [place, id] = placed[index];
        if (index > 0) {
            // Touching is allowed, overlapping is not: after a widget whose last row is 29, the
            // next may start at 30 but not at 29. The check is non-fatal because gtest's fatal
            // assertions need a function that returns void.
            EXPECT_GT(place.top(), placed[index - 1].first.bottom()) << id.toStdString();
        }
        ids.push_back(id);
    }
    return ids;
}

TEST_F(MacChatMessageListTest, EveryRowKindShowsAndTheColumnFollowsTheModelWithoutRebuildingRows)
{
    const DisplaySection reply = everyRowAnswer(QStringLiteral("a1"));
    const DisplaySection card = DisplaySection::AssetCard{QStringLiteral("a1-asset-tile"), QStringLiteral("asset-9"),
                                                          QStringLiteral("draft"), QStringLiteral("A brief"), localDay(10, 13)};
    // Four sections over two days: q0 on the 9th, the others on the 10th. The window of 3 set
    // below hides q0, so the first divider belongs to q1.
    std::vector<DisplaySection> sections{question(QStringLiteral("q0"), localDay(9)), question(QStringLiteral("q1")), reply,
                                         card};
    chat().setSections(sections);
    tab().setVisibleSectionsCount(3);
    MacChatMessageList& view = list();
    EXPECT_EQ(columnFromTop(view), (std::vector<QString>{"divider:q1", "q1", "a1", "a1-asset-tile"}));

    // Taken from the model's rows in order, so a row kind without a view shows up as a missing id.
    std::vector<QString> expected;
    for (const DisplayRow& row : reply.as<DisplaySection::AssistantResponse>()->rows)
        expected.push_back(row.id());
    ASSERT_NE(view.messageRow(QStringLiteral("a1"))->assistantResponse(), nullptr);
    EXPECT_EQ(view.messageRow(QStringLiteral("a1"))->assistantResponse()->shownRowIds(), expected);

    // A new last section leaves the rows before it where and as they were.
    MacChatMessageRow* first = view.messageRow(QStringLiteral("q1"));
    MacChatMessageRow* answerRow = view.messageRow(QStringLiteral("a1"));
    // A copy of the rectangle, to compare with after the update.
    const QRect answerPlace = answerRow->geometry();
    // Raised together with the fifth section, so the window still starts at q1. With 3 it would
    // slide on and q1 would be dropped.
    tab().setVisibleSectionsCount(4);
    sections.push_back(question(QStringLiteral("q2"), localDay(11)));
    chat().setSections(sections);
    QApplication::processEvents();
    EXPECT_EQ(columnFromTop(view),
              (std::vector<QString>{"divider:q1", "q1", "a1", "a1-asset-tile", "divider:q2", "q2"}));
    // The same pointers as before: the rows were kept and not rebuilt.
    EXPECT_EQ(view.messageRow(QStringLiteral("q1")), first);
    EXPECT_EQ(view.messageRow(QStringLiteral("a1")), answerRow);
    EXPECT_EQ(answerRow->geometry(), answerPlace);

    // An answer that grows pushes what follows down.
    const int questionTop = view.messageRow(QStringLiteral("q2"))->y();
    // A copy, so the section held in reply stays as it was.
    auto grown = *reply.as<DisplaySection::AssistantResponse>();
    grown.rows.push_back(DisplayRow::Text{QStringLiteral("a1-more"), QStringLiteral("Response"),
                                          QStringLiteral("One more paragraph.\n\nAnd another one.")});
    // Position 2 is the answer: q0, q1, a1, the card, q2.
    sections[2] = grown;
    chat().setSections(sections);
    QApplication::processEvents();
    EXPECT_EQ(view.messageRow(QStringLiteral("a1")), answerRow);
    EXPECT_GT(view.messageRow(QStringLiteral("q2"))->y(), questionTop);
    EXPECT_EQ(columnFromTop(view),
              (std::vector<QString>{"divider:q1", "q1", "a1", "a1-asset-tile", "divider:q2", "q2"}));

    // Older sections come in above; the first divider moves up with them.
    tab().setVisibleSectionsCount(80);
    // A limit of 80 exceeds the five sections, so q0 appears. The divider of q1 stays, as q0 is
    // from the day before.
    QApplication::processEvents();
    EXPECT_EQ(columnFromTop(view), (std::vector<QString>{"divider:q0", "q0", "divider:q1", "q1", "a1", "a1-asset-tile",
                                                         "divider:q2", "q2"}));
    EXPECT_EQ(view.messageRow(QStringLiteral("q1")), first);

    // A section that leaves takes its widgets along; one that changes kind is drawn anew in place.
    sections.erase(sections.begin() + 1);
    // The id stays q0 but the kind changes from question to asset card, so the old row cannot be
    // reused. Both this and the removal of q1 reach the list in one update.
    sections[0] = DisplaySection::AssetCard{QStringLiteral("q0"), QStringLiteral("asset-1"), QStringLiteral("draft"),
                                            QStringLiteral("Moved"), localDay(9)};
    chat().setSections(sections);
    QApplication::processEvents();
    // With q1 gone, a1 is the first section of the 10th and takes over the divider.
    EXPECT_EQ(columnFromTop(view),
              (std::vector<QString>{"divider:q0", "q0", "divider:a1", "a1", "a1-asset-tile", "divider:q2", "q2"}));
    // The id q0 is now answered by the card accessor.
    EXPECT_NE(view.assetCard(QStringLiteral("q0")), nullptr);
    EXPECT_EQ(view.messageRow(QStringLiteral("q1")), nullptr);
    EXPECT_EQ(view.messageRow(QStringLiteral("a1")), answerRow);
}

TEST_F(MacChatMessageListTest, TheErrorBannerAndCodexIdsFollowTheModel)
{
    MacChatMessageList& view = list();
    EXPECT_FALSE(shown(view.errorBanner()));
    chat().setError(QStringLiteral("Unable to connect. Check your internet connection and try again."));
    QApplication::processEvents();
    EXPECT_TRUE(shown(view.errorBanner()));
    EXPECT_EQ(view.errorText(), "Unable to connect. Check your internet connection and try again.");
    // An empty optional clears the error, and the banner must go with it.
    chat().setError(std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(shown(view.errorBanner()));

    struct Case {
        std::optional<QString> conversation;
        std::optional<QString> pending;
        std::vector<QString> ids;
    };
    // An id that is absent is left out, not listed as empty; when both are set, the conversation's
    // comes before the pending one.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {QStringLiteral("c1"), std::nullopt, {"c1"}},
        {std::nullopt, QStringLiteral("p1"), {"p1"}},
        {QStringLiteral("c1"), QStringLiteral("p1"), {"c1", "p1"}},
    };
    for (const Case& test : cases) {
        // Both are set in each round, so no id is carried over from the case before.
        chat().setConversationId(test.conversation);
        chat().setPendingConversationId(test.pending);
        // Reads the model directly, so no pass of the event loop is needed here.
        EXPECT_EQ(MacChatMessageList::codexSessionIDs(chat()), test.ids);
    }
}

} // namespace
} // namespace keldra
