/*
 * Builds the chat's message widgets directly, feeds them message text or answer rows, and checks
 * what they show, copy, draw and report to assistive technology. Small builders make the rows,
 * which go into a MacAssistantResponseView or a single MacDisplayRow; hover and time are driven by
 * hand through sent events and a collecting scheduler. The motion and appearance overrides and the
 * accessibility sink are process-wide, so they are put back after use. The clipboard is shared
 * too, and is read straight after the copy under test. Position checks need the widget sized,
 * shown and its events processed first, because the layout settles only then.
 */
#include "app/AppState.h"
#include "chat/views/AgentProgressView.h"
#include "chat/views/AnswerTextRun.h"
#include "chat/views/ChatBubble.h"
#include "chat/views/CommandChip.h"
#include "chat/views/MacAssistantResponseView.h"
#include "chat/views/MacDisplayRow.h"
#include "chat/views/MacToolUseRow.h"
#include "chat/views/MacTypingIndicator.h"
#include "chat/views/MacUserQueryBubble.h"
#include "chat/views/NotebookCardView.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MarkdownText.h"
#include "ui/MarkdownTextAccessible.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace keldra {
namespace {

using Form = MacDisplayRow::Form;

// Collects the copy control's scheduled resets so a test runs them when it likes.
struct HandDrivenResets {
    struct Reset {
        std::chrono::milliseconds delay;
        std::function<void()> action;
    };
    // Kept in scheduling order, so pending[0] belongs to the first copy and pending[1] to the
    // second.
    std::vector<Reset> pending;

    ChatCopyButton::Scheduler scheduler()
    {
        // The returned function holds a pointer to this object, which must therefore outlive every
        // button that was given it.
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            // The action is only stored: no time passes and nothing resets until a test calls it.
            pending.push_back({delay, std::move(action)});
        };
    }
};

// Delivers a made-up enter or leave event straight to the widget. sendEvent returns after the
// widget has handled it, so the caller can check the result on the next line, and the real pointer
// plays no part.
void hoverMessage(QWidget& message, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&message, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&message, &leave);
    }
}

DisplayRow textRow(const QString& id, const QString& label, const QString& content)
{
    return DisplayRow::Text{id, label, content};
}

// The row id is fixed at "m1-notebook", whatever the asset id. Tests look the row up by that name,
// and two such rows in one answer would share an id.
DisplayRow notebookRow(const QString& assetId, const QString& title)
{
    NotebookCard card;
    card.notebookAssetId = assetId;
    card.title = title;
    card.state = QStringLiteral("done");
    return DisplayRow::NotebookCardRow{QStringLiteral("m1-notebook"), card, std::nullopt};
}

// Only the function name is set; the other fields keep their defaults.
ToolUseItem viewsToolCall(const QString& name)
{
    ToolUseItem item;
    item.functionName = name;
    return item;
}

// One plan item per state, with both budgets partly used: 0.4 of 2 is 20% of the money, and 90,000
// of 600,000 ms is 15% of the time.
AgentProgress viewsAgentRun()
{
    AgentProgress progress;
    progress.plan = {{QStringLiteral("Load the sales export"), AgentProgress::Item::State::done},
                     {QStringLiteral("Chart revenue by region"), AgentProgress::Item::State::doing},
                     {QStringLiteral("Write the summary"), AgentProgress::Item::State::pending}};
    progress.spentUsd = 0.4;
    progress.budgetUsd = 2;
    progress.elapsedMs = 90'000;
    progress.budgetMs = 600'000;
    return progress;
}

// Twelve items run past nine, so a numbered list gets markers of both one and two digits, and the
// bold marks give each item some Markdown to render.
std::vector<QString> twelveItems()
{
    std::vector<QString> items;
    for (int index = 1; index <= 12; ++index)
        items.push_back(QStringLiteral("Step %1 of the **plan**").arg(index));
    return items;
}

// Every kind of row an answer can hold.
std::vector<DisplayRow> everyRowKind(bool withProgress = true)
{
    // The ids are distinct, because an answer's views are looked up by row id. The four text rows
    // differ in label, which decides how a text row is drawn.
    std::vector<DisplayRow> rows{
        textRow("m1-reasoning", "Reasoning", "The user wants the quarter's numbers.\nI should look at the export first."),
        textRow("m1-question", "Question", "Do you want the *draft* or the final figures?"),
        textRow("m1-response", "Response", "Revenue rose **12%** over the quarter.\nEurope led the growth."),
        textRow("m1-summary", "Summary", "Two regions missed their targets."),
        DisplayRow::BulletList{"m1-bullets", "Highlights", {"Europe up 18%", "Asia flat"}},
        DisplayRow::NumberedList{"m1-steps", "Next steps", twelveItems()},
        DisplayRow::Instructions{"m1-instructions", "Instructions", "Run **export** then `report`"},
        DisplayRow::ToolUse{"m1-toolUse", {viewsToolCall("searchEmails"), viewsToolCall("runcells")}},
    };
    if (withProgress)
        rows.push_back(DisplayRow::AgentProgressRow{"m1-agent", viewsAgentRun()});
    rows.push_back(notebookRow("nb-42", "Quarterly revenue"));
    return rows;
}

// Where the block holding the words lies in the text, as laid out now.
QRectF blockArea(const MarkdownText& text, const QString& words)
{
    // find stops at the first match and does not look across blocks, so the words must lie in one
    // paragraph and be unique enough. A miss is recorded as a failure but does not stop the test.
    const QTextCursor found = text.document()->find(words);
    EXPECT_FALSE(found.isNull()) << words.toStdString();
    return text.document()->documentLayout()->blockBoundingRect(found.block());
}

QTextCharFormat formatOf(const MarkdownText& text, const QString& words)
{
    // The found cursor ends behind the match, and charFormat describes the character before it.
    // The result is therefore the format of the last character of the words.
    const QTextCursor found = text.document()->find(words);
    EXPECT_FALSE(found.isNull()) << words.toStdString();
    return found.charFormat();
}

// The largest difference of a colour channel between two images of one size.
int largestDifference(const QImage& first, const QImage& second)
{
    // Loops over the first image's size, so the second must be at least as large. Alpha is not
    // compared. A pixel (10, 20, 30) against (12, 15, 30) counts as 5, the largest single channel
    // gap, not the sum.
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return largest;
}

void takeBothAppearances(QWidget& widget, const QString& name)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Lets the widgets handle the change of appearance before the picture is taken.
        QApplication::processEvents();
        // An EXPECT rather than an ASSERT: a blank picture must not leave the function early, or
        // the override below would stay set for later tests.
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(widget, name + (dark ? "-dark" : "-light"))))
            << name.toStdString();
    }
    Appearance::shared().setOverride(std::nullopt);
}

class ChatMessageViewsTest : public ::testing::Test {
protected:
    // The override lives in a shared object, hence the reset after each test. With it set, tests
    // read end states such as the chevron's angle right after a click, without waiting.
    void SetUp() override { MotionPreference::shared().setOverride(true); }
    void TearDown() override { MotionPreference::shared().setOverride(std::nullopt); }
};

TEST_F(ChatMessageViewsTest, CommandChipSplitsOnlyAKnownCommandAtTheVeryStart)
{
    // A split needs the slash as the first character and a known command that ends at white space
    // or at the end of the message. The command comes back in lower case and the rest trimmed,
    // with its inner line breaks kept: "/CatchUp   Rest of it \n" gives "catchup" and "Rest of
    // it". Otherwise there is no split at all, as with "/catchupnow", where the known name runs on
    // into other letters.
    const struct {
        const char* message;
        std::optional<CommandChip::Split> split;
    } cases[] = {
        {"/catchup what did I miss", CommandChip::Split{"catchup", "what did I miss"}},
        {"/catchup", CommandChip::Split{"catchup", ""}},
        {"/CatchUp   Rest of it \n", CommandChip::Split{"catchup", "Rest of it"}},
        {"/draft\nline one\nline two", CommandChip::Split{"draft", "line one\nline two"}},
        // A document-surface command counts too.
        {"/tighten this", CommandChip::Split{"tighten", "this"}},
        {"/skills", CommandChip::Split{"skills", ""}},
        {"/unknown words", std::nullopt},
        {" /catchup leading space", std::nullopt},
        {"catchup", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {"/catchupnow", std::nullopt},
        {"/ catchup", std::nullopt},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(CommandChip::split(QString::fromUtf8(entry.message)), entry.split) << entry.message;

    CommandChip chip(QStringLiteral("recap"), false);
    // The object name uses the bare command, while the shown text puts the slash back.
    EXPECT_EQ(chip.objectName(), "command-chip-recap");
    EXPECT_EQ(chip.text(), "/recap");
}

TEST_F(ChatMessageViewsTest, UserBubbleShowsTheChipAboveTheRestAndCopiesTheWholeMessage)
{
    // The time does not matter here, so a default one will do.
    const Timestamp sent{};
    {
        MacUserQueryBubble bubble(QStringLiteral("/catchup since **Monday**"), sent);
        ASSERT_NE(bubble.chip(), nullptr);
        EXPECT_EQ(bubble.chip()->command(), "catchup");
        EXPECT_TRUE(bubble.chip()->onDark());
        ASSERT_NE(bubble.text(), nullptr);
        // The command has moved to the chip, so the text holds only the rest, with its Markdown
        // marks rendered away.
        EXPECT_EQ(bubble.text()->toPlainText(), "since Monday");
        EXPECT_EQ(bubble.text()->palette().color(QPalette::Text), QColor(Qt::white));
        bubble.copyAction()->trigger();
        // Copying gives the message as typed, with the command and the asterisks, not what the
        // bubble shows.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "/catchup since **Monday**");
        // The menu action sets the mark on the button too, though the button was not clicked.
        EXPECT_TRUE(bubble.copyButton()->isCopied());
    }
    {
        MacUserQueryBubble bubble(QStringLiteral("/recap"), sent);
        ASSERT_NE(bubble.chip(), nullptr);
        // Nothing is left after the command, so no text view is made, and callers must expect null
        // here.
        EXPECT_EQ(bubble.text(), nullptr);
    }
    {
        MacUserQueryBubble bubble(QStringLiteral("/nosuch thing\nsecond line"), sent);
        EXPECT_EQ(bubble.chip(), nullptr);
        ASSERT_NE(bubble.text(), nullptr);
        // An unknown command gets no chip, so its slash and name must stay in the text or they
        // would be lost to the reader.
        EXPECT_TRUE(bubble.text()->toPlainText().startsWith("/nosuch thing"));
        // A single line break stays a break.
        EXPECT_FALSE(bubble.text()->toPlainText().contains("thing second"));
    }
}

TEST_F(ChatMessageViewsTest, MetaLineShowsTheLocalTimeAndTheCopyControlOnlyWhileHovered)
{
    // The zone and the locales are passed in, so the expected strings do not depend on the
    // machine's settings.
    const QTimeZone zone("Europe/Berlin");
    const Timestamp sent = timestamp::fromQDateTime(QDateTime(QDate(2026, 3, 9), QTime(15, 7), zone));
    // The space before PM is U+202F, a narrow no-break space, as the US English locale data has
    // it. An ordinary space would not match.
    EXPECT_EQ(ChatMetaLine::timeText(sent, zone, QLocale(QLocale::English, QLocale::UnitedStates)), "3:07\u202FPM");
    EXPECT_EQ(ChatMetaLine::timeText(sent, zone, QLocale(QLocale::German, QLocale::Germany)), "15:07");

    MacUserQueryBubble question(QStringLiteral("Hello"), sent);
    EXPECT_FALSE(question.copyButton()->isShown());
    hoverMessage(question, true);
    EXPECT_TRUE(question.isHovered());
    EXPECT_TRUE(question.copyButton()->isShown());
    hoverMessage(question, false);
    EXPECT_FALSE(question.copyButton()->isShown());

    // A streaming answer keeps the control hidden, yet its menu copies what has come so far.
    MacAssistantResponseView answer({textRow("a-response", "Response", "Half an ans")}, true, sent);
    hoverMessage(answer, true);
    EXPECT_FALSE(answer.copyButton()->isShown());
    answer.copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Half an ans");
    // Finishing while the pointer stays shows it.
    answer.setContent({textRow("a-response", "Response", "Half an answer.")}, false);
    // No new enter event is sent: the view remembers that it is hovered, and setContent weighs
    // this again once streaming is over.
    EXPECT_TRUE(answer.copyButton()->isShown());
    hoverMessage(answer, false);
    EXPECT_FALSE(answer.copyButton()->isShown());
}

TEST_F(ChatMessageViewsTest, CopiedMarkEndsWithTheFirstCopysResetEvenAfterASecondCopy)
{
    // Declared before the answer, so it is destroyed after it and the scheduler's pointer stays
    // valid for the button's whole life.
    HandDrivenResets resets;
    MacAssistantResponseView answer({}, false, Timestamp{});
    ChatCopyButton& copy = *answer.copyButton();
    // Must come before the first copy, or that copy's reset would go to the button's own scheduler
    // and be missing from pending.
    copy.setScheduler(resets.scheduler());

    // An empty answer copies an empty text and still shows the mark.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    copy.button()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    EXPECT_TRUE(copy.isCopied());
    EXPECT_EQ(copy.button()->systemName(), "checkmark");
    answer.copyToPasteboard();
    // The second copy schedules a reset of its own and does not replace the first.
    ASSERT_EQ(resets.pending.size(), 2u);
    EXPECT_EQ(resets.pending[0].delay, std::chrono::milliseconds(1500));
    EXPECT_EQ(resets.pending[1].delay, std::chrono::milliseconds(1500));

    resets.pending[0].action();
    // The first reset clears the mark although a second copy came later: the 1500 ms count from
    // the first copy and are not extended.
    EXPECT_FALSE(copy.isCopied());
    EXPECT_EQ(copy.button()->systemName(), "doc.on.doc");
    // The leftover reset finds the mark already gone and must not bring it back.
    resets.pending[1].action();
    EXPECT_FALSE(copy.isCopied());

    // A copy after the resets shows the mark again.
    answer.copyToPasteboard();
    EXPECT_TRUE(copy.isCopied());
}

TEST_F(ChatMessageViewsTest, AnswerCopyTextKeepsTextListsAndCardTitlesOnly)
{
    // Rows are joined by one blank line and keep their Markdown marks as typed. A row without copy
    // text, such as tool use or agent progress, adds no gap of its own: in the first case the text
    // and the bullets are still only one blank line apart. List items are joined by single line
    // breaks.
    const struct {
        const char* name;
        std::vector<DisplayRow> rows;
        const char* text;
    } cases[] = {
        {"text, tools, bullets",
         {textRow("r", "Response", "Here it is."), DisplayRow::ToolUse{"t", {viewsToolCall("getEvents")}},
          DisplayRow::BulletList{"b", "Points", {"one", "two"}}},
         "Here it is.\n\n\u2022 one\n\u2022 two"},
        {"labels are not copied",
         {textRow("q", "Reasoning", "thinking"), textRow("x", "Question", "which one?"),
          DisplayRow::Instructions{"i", "Setup", "run **it**"}},
         "thinking\n\nwhich one?\n\nrun **it**"},
        {"numbers count from one",
         {DisplayRow::NumberedList{"n", "", {"first", "second", "third"}}},
         "1. first\n2. second\n3. third"},
        {"agent progress is left out, the card gives its title",
         {DisplayRow::AgentProgressRow{"a", viewsAgentRun()}, notebookRow("nb", "Revenue notebook")},
         "Revenue notebook"},
        {"nothing", {}, ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(MacAssistantResponseView::copyText(entry.rows), QString::fromUtf8(entry.text)) << entry.name;
}

TEST_F(ChatMessageViewsTest, StreamingEmptyAnswerShowsTypingDotsAndAFinishedOneAnEmptyBubble)
{
    MacAssistantResponseView answer({}, true, Timestamp{});
    answer.resize(500, answer.sizeHint().height());
    // isVisible is true only when the widget and its parents are shown, so the checks on the dots
    // would mean nothing without this.
    answer.show();
    EXPECT_TRUE(answer.typingIndicator()->isVisible());
    // The typing dots do not count as a part, so an answer without rows has none even while the
    // dots show.
    EXPECT_TRUE(answer.parts().empty());

    answer.setContent({}, false);
    EXPECT_FALSE(answer.typingIndicator()->isVisible());
    // Its padding alone.
    EXPECT_EQ(answer.bubble()->sizeHint().height(), 24);

    answer.setContent({textRow("r", "Response", "Hi")}, true);
    // The first row ends the dots, although the answer is still streaming.
    EXPECT_FALSE(answer.typingIndicator()->isVisible());
    ASSERT_EQ(answer.parts().size(), 1u);
    ASSERT_NE(answer.textRun("r"), nullptr);
    EXPECT_EQ(answer.textRun("r")->rowText(0), "Hi");
    // Rules stand between parts, so a single part has none.
    EXPECT_TRUE(answer.rowDividers().empty());
}

TEST_F(ChatMessageViewsTest, TextRowsHeadTheirLabelExceptAnExactResponse)
{
    // Labels are matched exactly, case included. Only "Response" drops its heading and only
    // "Question" takes the question form; "response" and "question" are ordinary text rows with a
    // heading. An empty label still gets a heading, with empty text.
    const struct {
        const char* label;
        Form form;
        bool heading;
    } cases[] = {
        {"Response", Form::text, false},  {"response", Form::text, true}, {"Summary", Form::text, true},
        {"", Form::text, true},           {"Question", Form::question, true},
        {"question", Form::text, true},   {"reasoning", Form::text, true},
    };
    for (const auto& entry : cases) {
        MacDisplayRow row(textRow("r", entry.label, "Some *text*"));
        EXPECT_EQ(MacDisplayRow::form(row.row()), entry.form) << entry.label;
        EXPECT_EQ(row.heading() != nullptr, entry.heading) << entry.label;
        if (row.heading()) {
            EXPECT_EQ(row.heading()->text(), QString::fromUtf8(entry.label));
        }
        ASSERT_NE(row.markdown(), nullptr) << entry.label;
        EXPECT_EQ(row.markdown()->toPlainText(), "Some text");
        // Italics come from the row's form, not from the label's wording, so "question" in lower
        // case stays upright.
        EXPECT_EQ(row.markdown()->font().italic(), entry.form == Form::question) << entry.label;
    }

    // Instructions show their marks as typed, in the small muted text.
    MacDisplayRow instructions(DisplayRow::Instructions{"i", "Setup", "Run **this** first"});
    ASSERT_NE(instructions.instructionsText(), nullptr);
    EXPECT_EQ(instructions.instructionsText()->text(), "Run **this** first");
    EXPECT_EQ(instructions.heading()->text(), "Setup");
    // The text is a plain label here, so there is no Markdown view to ask for.
    EXPECT_EQ(instructions.markdown(), nullptr);
}

TEST_F(ChatMessageViewsTest, ReasoningStartsFoldedAndEachHeaderClickTurnsIt)
{
    const QString reasoning = QStringLiteral("First I **check** the export.\nThen the chart.");
    MacDisplayRow row(textRow("m-reasoning", "Reasoning", reasoning));
    // At 200 wide the preview has little room, so the text may have to be cut.
    row.resize(200, row.sizeHint().height());
    row.show();
    EXPECT_FALSE(row.isReasoningExpanded());
    EXPECT_EQ(row.chevronAngle(), 0);
    ASSERT_NE(row.reasoningPreview(), nullptr);
    EXPECT_EQ(row.markdown(), nullptr);
    // One line of the text as typed, cut short.
    EXPECT_TRUE(row.reasoningPreview()->text().startsWith("First I **check**") || row.reasoningPreview()->text().endsWith(u'\u2026'));
    EXPECT_FALSE(row.reasoningPreview()->text().contains("Then the chart"));

    row.reasoningHeader()->click();
    EXPECT_TRUE(row.isReasoningExpanded());
    EXPECT_EQ(row.chevronAngle(), 90);
    // The preview and the full text exclude each other: a click swaps one for the other, and the
    // accessor of the absent one gives null. Ask again after each click instead of keeping the
    // pointer.
    EXPECT_EQ(row.reasoningPreview(), nullptr);
    ASSERT_NE(row.markdown(), nullptr);
    EXPECT_EQ(row.markdown()->toPlainText(), "First I check the export.\nThen the chart.");
    EXPECT_EQ(row.markdown()->font().pointSizeF(), Fonts::system(12).pointSizeF());

    // New streamed text keeps the fold while the id stays; another row starts folded.
    row.setRow(textRow("m-reasoning", "Reasoning", reasoning + " And the summary."));
    // The fold belongs to the row id. Streaming calls setRow again and again with the same id, and
    // the reader's open text must not snap shut each time.
    EXPECT_TRUE(row.isReasoningExpanded());
    EXPECT_TRUE(row.markdown()->toPlainText().endsWith("And the summary."));
    row.reasoningHeader()->click();
    EXPECT_FALSE(row.isReasoningExpanded());
    EXPECT_EQ(row.chevronAngle(), 0);
    ASSERT_NE(row.reasoningPreview(), nullptr);
    // Opens the row again, so that the change of id below has an open fold to close.
    row.reasoningHeader()->click();
    row.setRow(textRow("other-reasoning", "Reasoning", reasoning));
    EXPECT_FALSE(row.isReasoningExpanded());
}

TEST_F(ChatMessageViewsTest, ListMarkersKeepTheirColumnSoItemsLineUp)
{
    MacDisplayRow numbered(DisplayRow::NumberedList{"n", "Steps", twelveItems()});
    numbered.resize(400, numbered.sizeHint().height());
    numbered.show();
    // The x positions below are right only after the layout has run.
    QApplication::processEvents();
    ASSERT_EQ(numbered.listMarkers().size(), 12u);
    for (std::size_t index = 0; index < 12; ++index) {
        const QLabel* marker = numbered.listMarkers()[index];
        EXPECT_EQ(marker->text(), QStringLiteral("%1.").arg(index + 1));
        // The marker column has the same width for "1." and "12."; if it followed the text, the
        // items from ten on would start further right.
        EXPECT_EQ(marker->width(), 20);
        EXPECT_EQ(marker->font().family(), charterFont(QFont::Normal, 14).family());
        EXPECT_EQ(numbered.listItems()[index]->x(), numbered.listItems()[0]->x()) << index;
    }
    // The marker's 20 leaves 8 before the item. Bullets keep the same 8 with a narrower marker: 10
    // wide, with the item at 18.
    EXPECT_EQ(numbered.listItems()[0]->x(), 28);

    MacDisplayRow bullets(DisplayRow::BulletList{"b", "Points", {"one", "two"}});
    bullets.resize(400, bullets.sizeHint().height());
    bullets.show();
    QApplication::processEvents();
    ASSERT_EQ(bullets.listMarkers().size(), 2u);
    EXPECT_EQ(bullets.listMarkers()[0]->text(), "\u2022");
    EXPECT_EQ(bullets.listMarkers()[0]->width(), 10);
    EXPECT_EQ(bullets.listItems()[0]->x(), 18);

    // No items: the heading alone.
    MacDisplayRow empty(DisplayRow::BulletList{"e", "Nothing here", {}});
    ASSERT_NE(empty.heading(), nullptr);
    EXPECT_TRUE(empty.listMarkers().empty());
}

TEST_F(ChatMessageViewsTest, NotebookCardOpensOrSelectsItsWriteTab)
{
    AppState appState;
    QWidget screen;
    // Done before the answer is built, so that rows created beneath this screen can find the app
    // state.
    MacDisplayRow::provideAppState(screen, appState);
    auto* column = new QVBoxLayout(&screen);
    // The answer is a local with a parent. It is declared after the screen, so it is destroyed
    // first and detaches itself; in the other order the screen would try to delete an object on
    // the stack.
    MacAssistantResponseView answer({textRow("r", "Response", "Built it."), notebookRow("nb-42", "Quarterly revenue")},
                                    false, Timestamp{}, ChatBubbleShape::assistantResponse(), &screen);
    column->addWidget(&answer);
    // The notebook row has a view of its own and does not join the text before it, hence two
    // parts.
    ASSERT_EQ(answer.parts().size(), 2u);
    ASSERT_NE(answer.rowView("m1-notebook"), nullptr);
    NotebookCardView* card = answer.rowView("m1-notebook")->notebookCard();
    ASSERT_NE(card, nullptr);
    auto* open = card->findChild<QPushButton*>(QStringLiteral("notebook-card-open"));
    ASSERT_NE(open, nullptr);
    // Tabs are counted against this number, since a new app state may already hold some.
    const qsizetype before = appState.tabs().size();
    open->click();
    ASSERT_EQ(appState.tabs().size(), before + 1);
    const MacTab& tab = appState.tabs().back();
    EXPECT_EQ(tab.section, MacSection::write);
    EXPECT_EQ(tab.itemId, QStringLiteral("nb-42"));
    EXPECT_EQ(tab.title, "Quarterly revenue");
    EXPECT_EQ(tab.viewHint, MacViewHint::default_);
    EXPECT_EQ(appState.activeTabId(), tab.id);
    open->click();
    // The second click must find the tab already open for this notebook and not add another.
    EXPECT_EQ(appState.tabs().size(), before + 1);

    // Outside a screen that provides the app state the card still offers Open, which does nothing.
    MacDisplayRow alone(notebookRow("nb-7", "Loose"));
    EXPECT_EQ(alone.appState(), nullptr);
    // Called directly, with no app state to reach: it must return without trying to open a tab.
    alone.openNotebook();
}

TEST_F(ChatMessageViewsTest, StreamingRewriteKeepsEachRowViewByItsId)
{
    std::vector<DisplayRow> rows{textRow("m-reasoning", "Reasoning", "Thinking"),
                                 DisplayRow::ToolUse{"m-toolUse", {viewsToolCall("runcells")}}};
    MacAssistantResponseView answer(rows, true, Timestamp{});
    ASSERT_EQ(answer.parts().size(), 2u);
    MacDisplayRow* reasoning = answer.rowView("m-reasoning");
    ASSERT_NE(reasoning, nullptr);
    // Opening the reasoning and the tool list gives the views a state that would be lost if the
    // rewrite below built them anew.
    reasoning->toggleReasoning();
    answer.rowView("m-toolUse")->toolUseRow()->toggle();

    rows[0] = textRow("m-reasoning", "Reasoning", "Thinking harder");
    rows[1] = DisplayRow::ToolUse{"m-toolUse", {viewsToolCall("runcells"), viewsToolCall("insertcell")}};
    rows.push_back(textRow("m-response", "Response", "Done"));
    answer.setContent(rows, true);
    ASSERT_EQ(answer.parts().size(), 3u);
    // Comparing pointers shows that it is the same widget, not a new one with equal content.
    EXPECT_EQ(answer.rowView("m-reasoning"), reasoning);
    EXPECT_EQ(answer.parts()[0], reasoning);
    EXPECT_TRUE(reasoning->isReasoningExpanded());
    EXPECT_TRUE(answer.rowView("m-toolUse")->toolUseRow()->isExpanded());
    EXPECT_EQ(answer.rowView("m-toolUse")->toolUseRow()->tools().size(), 2u);
    // A plain text row is held by a text run, while the reasoning and tool rows have row views, so
    // they are looked up in different ways.
    EXPECT_EQ(answer.parts()[2], answer.textRun("m-response"));
    EXPECT_EQ(answer.rowDividers().size(), 2u);

    // A row that leaves takes its view and a rule with it.
    answer.setContent({rows[2]}, false);
    ASSERT_EQ(answer.parts().size(), 1u);
    EXPECT_EQ(answer.shownRowIds(), std::vector<QString>{"m-response"});
    EXPECT_EQ(answer.rowView("m-reasoning"), nullptr);
    EXPECT_TRUE(answer.rowDividers().empty());
}

TEST_F(ChatMessageViewsTest, ConsecutiveTextRowsShareOneTextWithTheirHeadingsAndRules)
{
    // The bullet list splits the text rows into two runs, which gives three parts: q, r and s,
    // then b, then t, u and v. Reasoning and lists interrupt a run, but a table inside a text row
    // does not.
    std::vector<DisplayRow> rows{
        textRow("q", "Question", "Do you want the *draft* or the final figures?"),
        textRow("r", "Response", "Revenue rose **12%** over the quarter.\nEurope led the growth."),
        textRow("s", "Summary", "Two regions missed their targets."),
        DisplayRow::BulletList{"b", "Highlights", {"Europe up 18%", "Asia flat"}},
        textRow("t", "Response", "Closing words before the table."),
        textRow("u", "Response", "| Region | Growth |\n|---|---|\n| Europe | 18% |"),
        textRow("v", "Response", "After the table."),
    };
    MacAssistantResponseView answer(rows, false, Timestamp{});
    answer.resize(560, answer.heightForWidth(560));
    answer.show();
    QApplication::processEvents();
    EXPECT_EQ(answer.shownRowIds(), (std::vector<QString>{"q", "r", "s", "b", "t", "u", "v"}));
    ASSERT_EQ(answer.parts().size(), 3u);
    // These are the rules between parts. The rules between rows of one run are drawn by the run
    // itself and come from ruleTops.
    EXPECT_EQ(answer.rowDividers().size(), 2u);
    AnswerTextRun* first = answer.textRun("q");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(answer.textRun("s"), first);
    EXPECT_NE(answer.rowView("b"), nullptr);
    // Each row is found through one lookup only: the list as a row view and not as a run.
    EXPECT_EQ(answer.textRun("b"), nullptr);

    // Each row as its own view draws it: the heading but for an exact "Response", the question in
    // italics, the author's line break kept.
    EXPECT_EQ(first->rowText(0), "Question\nDo you want the draft or the final figures?");
    EXPECT_EQ(first->rowText(1), "Revenue rose 12% over the quarter.\nEurope led the growth.");
    EXPECT_EQ(first->rowText(2), "Summary\nTwo regions missed their targets.");
    EXPECT_TRUE(formatOf(*first, "Do you want").fontItalic());
    EXPECT_FALSE(formatOf(*first, "Revenue rose").fontItalic());
    const QTextCharFormat heading = formatOf(*first, "Summary");
    const QFont headingFont = MacDisplayRow::headingFont(true);
    EXPECT_EQ(heading.fontWeight(), QFont::Medium);
    EXPECT_EQ(heading.fontPointSize(), headingFont.pointSizeF());
    EXPECT_EQ(heading.fontLetterSpacing(), 0.5);
    EXPECT_EQ(heading.foreground().color(), Palette::mutedInk());

    // A rule between rows, 4 points clear of the row above and of the row below.
    const std::vector<int> rules = first->ruleTops();
    // Three rows in the run leave two gaps, and so two rules.
    ASSERT_EQ(rules.size(), 2u);
    const QRectF question = blockArea(*first, "Do you want");
    const QRectF response = blockArea(*first, "Revenue rose");
    // The rule sits ruleRoom below the row above, is 1 thick, and has ruleRoom again beneath it.
    // If the question ends at 40, the rule starts at 44 and the response at 49. The tolerance of 1
    // covers rounding, because rule positions are whole numbers and the layout's are not.
    EXPECT_NEAR(rules[0], question.bottom() + AnswerTextRun::ruleRoom, 1);
    EXPECT_NEAR(rules[0] + 1 + AnswerTextRun::ruleRoom, response.top(), 1);
    EXPECT_NEAR(rules[1] + 1 + AnswerTextRun::ruleRoom, blockArea(*first, "Summary").top(), 1);
    // Around a table, the rule keeps clear of the text beside it and stays out of the table.
    AnswerTextRun* second = answer.textRun("t");
    ASSERT_NE(second, nullptr);
    const std::vector<int> tableRules = second->ruleTops();
    ASSERT_EQ(tableRules.size(), 2u);
    EXPECT_NEAR(tableRules[0], blockArea(*second, "Closing words").bottom() + AnswerTextRun::ruleRoom, 1);
    // Only a bound here: the table adds its own space around the cell text, so the header words
    // start lower than the rule's room alone would put them.
    EXPECT_LT(tableRules[0] + AnswerTextRun::ruleRoom, blockArea(*second, "Region").top());
    EXPECT_NEAR(tableRules[1] + 1 + AnswerTextRun::ruleRoom, blockArea(*second, "After the table").top(), 1);
    EXPECT_GT(tableRules[1], blockArea(*second, "Europe").bottom());

    // A streamed rewrite keeps the run while its first row stays.
    rows[2] = textRow("s", "Summary", "Two regions missed their targets, one by far.");
    answer.setContent(rows, true);
    // A run is recognised by its first row, "q", which is unchanged, so the changed third row is
    // rewritten in place.
    EXPECT_EQ(answer.textRun("q"), first);
    EXPECT_EQ(first->rowText(2), "Summary\nTwo regions missed their targets, one by far.");
}

TEST_F(ChatMessageViewsTest, ALongBubbleLooksLikeItsWholeOutlineFilledAndStroked)
{
    for (const bool bordered : {true, false}) {
        // An empty function means no border, which is a different case from a border in some
        // transparent colour.
        const std::function<QColor()> border = bordered ? std::function<QColor()>(&Palette::border) : nullptr;
        ChatBubbleFrame frame(ChatBubbleShape::assistantResponse(), &Palette::panelBackground, border);
        frame.resize(180, 400);
        // Both images use the same format, so their pixels can be compared channel by channel.
        const QImage drawn = frame.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QImage expected(drawn.size(), QImage::Format_ARGB32);
        // The corners outside the rounded outline show the widget's background, so the expected
        // image starts from that colour.
        expected.fill(frame.palette().window().color());
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF rect(frame.rect());
        const QPainterPath outline = frame.shape().path(bordered ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect);
        painter.fillPath(outline, Palette::panelBackground());
        if (bordered)
            painter.strokePath(outline, QPen(Palette::border(), 1));
        // The painter must let go of the image before it is read.
        painter.end();
        // Blending at the curved edges may round differently, so 2 steps out of 255 per channel
        // are allowed.
        EXPECT_LE(largestDifference(drawn, expected), 2) << bordered;
    }
}

TEST_F(ChatMessageViewsTest, Screenshots)
{
    const Timestamp sent = timestamp::fromQDateTime(QDateTime(QDate(2026, 3, 9), QTime(15, 7)));
    QWidget bubbles;
    bubbles.setObjectName(QStringLiteral("chat-bubbles"));
    bubbles.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&bubbles);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    // Created without a parent; adding it to the layout hands it to the bubbles widget, which
    // deletes it.
    auto* question = new MacUserQueryBubble(QStringLiteral("/catchup what happened with the **Q3 numbers**?\nAnd who owes me a reply?"), sent);
    column->addWidget(question);
    column->addWidget(new MacUserQueryBubble(QStringLiteral("/recap"), sent));
    auto* typing = new MacAssistantResponseView({}, true, sent);
    column->addWidget(typing);
    auto* shortAnswer = new MacAssistantResponseView({textRow("s", "Response", "A short answer.")}, false, sent);
    column->addWidget(shortAnswer);
    bubbles.resize(560, bubbles.sizeHint().height());
    bubbles.show();
    // Hovering brings the copy control into the picture.
    hoverMessage(*question, true);
    QApplication::processEvents();
    // The height is taken a second time, because the size hint can change once the width is known
    // and the hover has been handled.
    bubbles.resize(560, bubbles.sizeHint().height());
    // A short answer's bubble fits its text on one line.
    const MarkdownText* shortText = shortAnswer->textRun("s");
    ASSERT_NE(shortText, nullptr);
    // Less than two line heights means that the text did not wrap.
    EXPECT_LT(shortText->height(), 2 * shortText->fontMetrics().lineSpacing());
    // The margins leave 560 - 48 = 512 for the column, so a width below 300 shows that the bubble
    // shrinks to its text instead of filling the row.
    EXPECT_LT(shortAnswer->bubble()->width(), 300);
    takeBothAppearances(bubbles, QStringLiteral("chat-bubbles-user-and-typing"));

    QWidget rows;
    rows.setAutoFillBackground(true);
    auto* rowsColumn = new QVBoxLayout(&rows);
    rowsColumn->setContentsMargins(24, 16, 24, 16);
    auto* answer = new MacAssistantResponseView(everyRowKind(), false, sent);
    rowsColumn->addWidget(answer);
    rows.resize(640, rows.sizeHint().height());
    rows.show();
    hoverMessage(*answer, true);
    QApplication::processEvents();
    rows.resize(640, rows.sizeHint().height());
    takeBothAppearances(rows, QStringLiteral("chat-rows-every-kind-folded"));
    // The folded pictures come first, since this opens the reasoning in the same widget. The
    // window is then made taller to fit the longer text.
    answer->rowView("m1-reasoning")->toggleReasoning();
    QApplication::processEvents();
    rows.resize(640, rows.sizeHint().height());
    takeBothAppearances(rows, QStringLiteral("chat-rows-every-kind-reasoning-open"));
}

} // namespace
} // namespace keldra

namespace keldra {
namespace {

// What assistive technology was told about texts, in order: the insertions and rewrites.
std::vector<std::pair<QAccessible::Event, QString>>& toldTexts()
{
    // The sink is a plain function with no state of its own, so what it hears is collected in this
    // static list, which lives until the process ends.
    static std::vector<std::pair<QAccessible::Event, QString>> told;
    return told;
}

// The event type decides the class, so each cast follows a check of the type. The text is stored
// by itself, because the event need not outlive the call. Other events are ignored.
void recordTextEvent(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextInserted)
        toldTexts().emplace_back(event->type(), static_cast<QAccessibleTextInsertEvent*>(event)->textInserted());
    else if (event->type() == QAccessible::TextUpdated)
        toldTexts().emplace_back(event->type(), static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted());
}

// A streamed answer is heard as it grows: each rewrite of the answer (the stream publishes at most 15
// a second) tells what was added, and a rewrite of earlier text tells the whole new text. The text
// can be read through its text interface.
TEST_F(ChatMessageViewsTest, AStreamedAnswerTellsAssistiveTechnologyEachGrowth)
{
    // The list outlives a single run of the test, so an earlier run's entries would otherwise be
    // counted.
    toldTexts().clear();
    // Set before the answer is built, because the first text, "The", is already told while the
    // view is being made.
    const markdown_text_accessible::Sink previous = markdown_text_accessible::setSink(recordTextEvent);
    MacAssistantResponseView answer({textRow("a-stream", "Response", "The")}, true, Timestamp{});
    for (const char* grown : {"The budget", "The budget moved", "The budget moved to Thursday."})
        answer.setContent({textRow("a-stream", "Response", QString::fromUtf8(grown))}, true);
    // The new text does not begin with the old one, so it cannot be told as an addition and is
    // told whole.
    answer.setContent({textRow("a-stream", "Response", "The review moved to Thursday.")}, true);
    // Restored before the checks, as a failing ASSERT below leaves the test at once and would
    // otherwise leave the recording sink in place.
    markdown_text_accessible::setSink(previous);

    using Told = std::pair<QAccessible::Event, QString>;
    // Going from "The budget" to "The budget moved" tells only " moved", with its leading space.
    // Telling the whole text each time would make a listener hear the start of the answer again
    // and again.
    EXPECT_EQ(toldTexts(), (std::vector<Told>{{QAccessible::TextInserted, "The"},
                                              {QAccessible::TextInserted, " budget"},
                                              {QAccessible::TextInserted, " moved"},
                                              {QAccessible::TextInserted, " to Thursday."},
                                              {QAccessible::TextUpdated, "The review moved to Thursday."}}));
    AnswerTextRun* run = answer.findChild<AnswerTextRun*>();
    ASSERT_NE(run, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(run);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->textInterface(), nullptr);
    EXPECT_EQ(read->textInterface()->text(0, read->textInterface()->characterCount()), "The review moved to Thursday.");
}

} // namespace
} // namespace keldra
