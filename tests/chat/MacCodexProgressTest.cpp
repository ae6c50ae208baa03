/*
 * Drives the Codex progress panel with a real chat model, a clock moved by hand and a host that
 * serves log lines. Changes to the chat's tool, streaming state or progress reach the panel by
 * themselves, while the tests call redraw() after moving the clock or editing the log. The chat
 * decides whether the panel shows; the host supplies just the lines. The chat and clock belong to
 * the fixture, so they outlive the panels built from them.
 */
#include "chat/ChatStreamController.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacCodexProgress.h"
#include "support/EqualDigitsChecks.h"
#include "support/StepHostStub.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// A host whose log holds lines at given dates; it answers as the capability promises: the lines of
// the asked sessions dated at or after the date, in the log's order.
class LogHost final : public QObject, public test::StepHostStub {
public:
    // Keeps the session beside the line because codexLines filters on it but returns the line
    // alone.
    struct Entry {
        QString session;
        CodexLogLine line;
    };
    std::vector<Entry> log;
    // The arguments of the latest call, overwritten each time; askedSince stays empty until the
    // panel first asks.
    std::vector<QString> askedSessions;
    std::optional<Timestamp> askedSince;
    int asks = 0;

    // The date test is inclusive, so a line dated exactly at since is returned. No limit on the
    // count is applied here, which leaves cutting down to eight lines to the panel.
    std::vector<CodexLogLine> codexLines(const std::vector<QString>& designIDs, Timestamp since) const override
    {
        // The override has to be const, yet the call must be recorded. Casting const away is
        // allowed because the hosts in these tests are not const objects.
        auto* self = const_cast<LogHost*>(this);
        self->askedSessions = designIDs;
        self->askedSince = since;
        ++self->asks;
        std::vector<CodexLogLine> lines;
        for (const Entry& entry : log) {
            if (entry.line.date >= since && std::find(designIDs.begin(), designIDs.end(), entry.session) != designIDs.end())
                lines.push_back(entry.line);
        }
        return lines;
    }
};

class MacCodexProgressTest : public testing::Test {
protected:
    // startedAt_ is read from the same clock the panel gets later, so elapsed time begins at
    // exactly zero.
    void SetUp() override
    {
        chat_.setClock(clock_);
        startedAt_ = clock_.now();
    }

    // The chat's answer streams under the tool, started now.
    void streamWith(std::optional<QString> tool)
    {
        // The start and the tool are set before streaming turns on, so the panel finds both in
        // place at that moment. The start is the time read in SetUp, even if the clock has moved
        // since.
        chat_.setStreamStartedAt(startedAt_);
        chat_.setActiveToolName(std::move(tool));
        chat_.setIsStreaming(true);
    }

    // The panel gets the clock before the host. The host is a plain pointer that stays owned by
    // the test, and null means there is no source of lines.
    std::unique_ptr<MacCodexProgress> panel(LogHost* host = nullptr)
    {
        auto view = std::make_unique<MacCodexProgress>(chat_, std::vector<QString>{"conv-1", "pending-1"});
        view->setClock(clock_);
        view->setCodebase(host);
        view->resize(520, 300);
        return view;
    }

    void writeLines(LogHost& host, int count, std::chrono::seconds offset = 0s, const char* session = "conv-1")
    {
        for (int i = 1; i <= count; ++i) {
            const QString id = QStringLiteral("%1-%2").arg(QLatin1String(session)).arg(host.log.size() + 1);
            host.log.push_back({QString::fromLatin1(session), {id, QStringLiteral("line %1").arg(i), startedAt_ + offset}});
        }
    }

    // Finds labels by object name whether visible or not, so an old line that was merely hidden
    // would still be listed.
    static QStringList shownLines(const MacCodexProgress& view)
    {
        QStringList texts;
        for (const QLabel* label : view.findChildren<QLabel*>(QStringLiteral("codex-progress-line")))
            texts << label->text();
        return texts;
    }

    // The name must belong to a label in the panel, as the result is dereferenced at once.
    static QString textOf(const MacCodexProgress& view, const char* name)
    {
        return view.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    test::TestClock clock_;
    ChatViewModel chat_;
    Timestamp startedAt_;
};

TEST_F(MacCodexProgressTest, ShowsOnlyWhileCodexWorksOnAStreamingAnswer)
{
    const auto view = panel();
    EXPECT_FALSE(view->isShowing());
    EXPECT_FALSE(view->isTicking());

    // Showing takes a Codex tool, a streaming answer and a start time together; the last two rows
    // each take away one of these. One panel goes through all rows, so it has to both appear and
    // go away again.
    const struct {
        std::optional<QString> tool;
        bool streaming;
        bool started;
        bool shows;
    } cases[] = {
        {QStringLiteral("askCodex"), true, true, true},
        {QStringLiteral("codingAgentHandoff"), true, true, true},
        {QStringLiteral("AskCodex"), true, true, false}, // tool names compare exactly
        {QStringLiteral("getEvents"), true, true, false},
        {std::nullopt, true, true, false},
        {QStringLiteral("askCodex"), false, true, false},
        {QStringLiteral("askCodex"), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool.value_or("none").toStdString() + (c.streaming ? " streaming" : "") + (c.started ? " started" : ""));
        // The optional type is spelled out because a Timestamp and std::nullopt have no common
        // type for the conditional operator.
        chat_.setStreamStartedAt(c.started ? std::optional<Timestamp>(startedAt_) : std::nullopt);
        chat_.setActiveToolName(c.tool);
        chat_.setIsStreaming(c.streaming);
        EXPECT_EQ(view->isShowing(), c.shows);
        // isHidden() reads the widget's own hidden state, which does not depend on a parent being
        // on screen.
        EXPECT_EQ(view->isHidden(), !c.shows);
        // The once-a-second redraw runs only while the panel shows.
        EXPECT_EQ(view->isTicking(), c.shows);
    }
}

TEST_F(MacCodexProgressTest, ElapsedTimeFollowsTheClock)
{
    // Seconds are cut, not rounded: 59.9 seconds is still "0:59". Minutes do not roll over into
    // hours, so 3600 seconds gives "60:00", and an end before the start counts as zero.
    const struct {
        std::chrono::milliseconds after;
        const char* text;
    } cases[] = {{0ms, "0:00"}, {59'900ms, "0:59"}, {60s, "1:00"}, {75s, "1:15"}, {3600s, "60:00"}, {-5s, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(MacCodexProgress::elapsedText(startedAt_, startedAt_ + c.after), QLatin1String(c.text)) << c.text;

    // Streaming begins before the panel exists here, so the panel must read the chat's present
    // state when built instead of waiting for a change.
    streamWith(QStringLiteral("askCodex"));
    const auto view = panel();
    EXPECT_EQ(textOf(*view, "codex-progress-elapsed"), QLatin1String("0:00"));
    clock_.advance(59s);
    view->redraw();
    EXPECT_EQ(textOf(*view, "codex-progress-elapsed"), QLatin1String("0:59"));
    clock_.advance(1s);
    view->redraw();
    EXPECT_EQ(textOf(*view, "codex-progress-elapsed"), QLatin1String("1:00"));
    test::expectEqualDigitsLabel(*view->findChild<QLabel*>(QStringLiteral("codex-progress-elapsed")));
}

TEST_F(MacCodexProgressTest, LabelIsTheCodexStageElseTheToolsStatus)
{
    // With no progress set, the tool's status is the label. A known stage replaces it, and an
    // unknown one falls back to the tool's status rather than showing the raw name or keeping the
    // previous stage's text.
    streamWith(QStringLiteral("codingAgentHandoff"));
    const auto view = panel();
    EXPECT_EQ(textOf(*view, "codex-progress-label"), toolStatusLabel(QStringLiteral("codingAgentHandoff")));
    WorkflowProgressData writing;
    writing.stage = QStringLiteral("writing");
    chat_.setActiveProgress(writing);
    EXPECT_EQ(textOf(*view, "codex-progress-label"), QStringLiteral("Writing the answer\u2026"));
    WorkflowProgressData unknown;
    unknown.stage = QStringLiteral("thinking");
    chat_.setActiveProgress(unknown);
    EXPECT_EQ(textOf(*view, "codex-progress-label"), toolStatusLabel(QStringLiteral("codingAgentHandoff")));
}

TEST_F(MacCodexProgressTest, LastEightLinesOfTheChatsSessionsSinceJustBeforeTheStart)
{
    LogHost host;
    writeLines(host, 1, -3s);                     // before the answer: left out
    writeLines(host, 1, -2s);                     // two seconds before: still this answer's
    writeLines(host, 1, 5s, "another-chat");      // another session's
    streamWith(QStringLiteral("askCodex"));
    const auto view = panel(&host);
    EXPECT_EQ(host.askedSessions, (std::vector<QString>{"conv-1", "pending-1"}));
    // The cutoff is two seconds before the start and is passed to the host, which does the
    // filtering.
    EXPECT_EQ(host.askedSince, startedAt_ - 2s);
    EXPECT_EQ(shownLines(*view), QStringList({"line 1"}));
    EXPECT_EQ(view->lines().front().id, QLatin1String("conv-1-2"));

    host.log.clear();
    writeLines(host, 3);
    view->redraw();
    EXPECT_EQ(shownLines(*view), QStringList({"line 1", "line 2", "line 3"}));

    host.log.clear();
    writeLines(host, 12);
    // Measured as a difference because building the panel has already asked the host.
    const int asksBefore = host.asks;
    view->redraw();
    EXPECT_EQ(host.asks, asksBefore + 1); // asked again on every redraw
    EXPECT_EQ(shownLines(*view),
              QStringList({"line 5", "line 6", "line 7", "line 8", "line 9", "line 10", "line 11", "line 12"}));
}

TEST_F(MacCodexProgressTest, FoldingTheLinesAndNoButtonWithoutLines)
{
    LogHost host;
    writeLines(host, 3);
    streamWith(QStringLiteral("askCodex"));
    const auto view = panel(&host);
    // isVisible() is true only for a widget whose parents are shown too, so the panel must be on
    // screen for the checks below.
    view->show();
    auto* fold = view->findChild<QPushButton*>(QStringLiteral("codex-progress-fold"));
    auto* lines = view->findChild<QWidget*>(QStringLiteral("codex-progress-lines"));
    EXPECT_TRUE(view->isExpanded());
    EXPECT_TRUE(fold->isVisible());
    EXPECT_EQ(fold->text(), QLatin1String("Hide"));
    EXPECT_TRUE(lines->isVisible());

    fold->click();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(fold->text(), QLatin1String("Show what Codex is doing"));
    EXPECT_FALSE(lines->isVisible());
    // Folded stays folded across redraws and across the panel going and coming back.
    chat_.setIsStreaming(false);
    streamWith(QStringLiteral("askCodex"));
    EXPECT_FALSE(lines->isVisible());
    fold->click();
    EXPECT_EQ(fold->text(), QLatin1String("Hide"));
    EXPECT_TRUE(lines->isVisible());

    // With no host there are no lines, and nothing to fold.
    view->setCodebase(nullptr);
    EXPECT_TRUE(view->lines().empty());
    EXPECT_FALSE(fold->isVisible());
    EXPECT_FALSE(lines->isVisible());
    EXPECT_TRUE(view->isShowing());
}

TEST_F(MacCodexProgressTest, AHostThatIsGoneGivesNoLines)
{
    auto host = std::make_unique<LogHost>();
    writeLines(*host, 2);
    streamWith(QStringLiteral("askCodex"));
    const auto view = panel(host.get());
    EXPECT_EQ(view->lines().size(), 2u);
    // The host is destroyed while still set on the panel, so the next redraw has to notice that
    // and drop the two lines it held.
    host.reset();
    view->redraw();
    EXPECT_TRUE(view->lines().empty());
}

TEST_F(MacCodexProgressTest, Screenshots)
{
    LogHost host;
    host.log.push_back({"conv-1", {"a-1", "Reading KeldraMac/chat/ChatViewModel.cpp", startedAt_}});
    host.log.push_back({"conv-1", {"a-2", "Searching for \"streamStartedAt\" in 214 files", startedAt_ + 2s}});
    // Far longer than the other two lines, so the picture shows what the panel does with long
    // text.
    host.log.push_back({"conv-1", {"a-3", "The conversation model keeps the start of the latest send and never clears it "
                                          "when an answer ends, so the panel reads it as long as the answer streams.",
                                   startedAt_ + 4s}});
    streamWith(QStringLiteral("askCodex"));
    WorkflowProgressData reading;
    reading.stage = QStringLiteral("reading_code");
    reading.asked = 5;
    reading.answered = 3;
    chat_.setActiveProgress(reading);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // The page owns the panel and both go at the end of the round, so each appearance gets a
        // panel built after the override is set.
        QWidget page;
        page.setAutoFillBackground(true);
        auto* view = new MacCodexProgress(chat_, {"conv-1"}, &page);
        view->setClock(clock_);
        view->setCodebase(&host);
        // Sets a fixed time instead of advancing, so both pictures stand at 75 seconds, "1:15";
        // advancing would put the second at 150.
        clock_.set(startedAt_ + 75s);
        view->redraw();
        // Wrapped text makes the height depend on the width, so the height is asked for at the 520
        // used here. The page then adds 10 on every side, giving a width of 540.
        view->setGeometry(10, 10, 520, view->hasHeightForWidth() ? view->heightForWidth(520) : view->sizeHint().height());
        page.resize(540, view->height() + 20);
        page.show();
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(page, dark ? "codex-progress-dark" : "codex-progress-light")));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
