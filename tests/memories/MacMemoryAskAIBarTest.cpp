// The ask bar of a memory over the tab's own chat, with the user settings in a file of the test's.

#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacMinimizableChatBar.h"
#include "core/Defaults.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryAskAIBar.h"
#include "memories/views/MacMemoryScreenState.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "WidgetTesting.h"
#include "ui/Appearance.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/MacComposeTextView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// Members are built in the order they are declared and destroyed in reverse, and several lean on
// earlier ones: defaults_ needs dir_'s path, and state_ refers into session_. Bars are locals of
// each test, so they go before the state, screen and settings they were given by reference. gtest
// makes a new fixture for each test, so text, chat and settings start afresh.
class MacMemoryAskAIBarTest : public ::testing::Test {
protected:
    // Runs before each test body, so a bar made there finds the state with its memory and a chat
    // that can already send.
    void SetUp() override
    {
        // The same model object is handed to the bars, so state and bar speak of one memory.
        state_.setViewModel(model_);
        state_.chatViewModel().setApiClient(backend_.sharedClient());
    }

    // The chat starts the stand-in received, their bodies as JSON, once `count` have arrived.
    std::vector<QJsonObject> sent(std::size_t count)
    {
        // The wait's result is dropped on purpose: after a timeout the shorter list is returned,
        // and the caller's ASSERT_EQ on its size reports it before anything is indexed.
        waitUntil([&] { return backend_.server().requests("POST", "/api/private/chat").size() >= count; });
        std::vector<QJsonObject> bodies;
        // A body that is no JSON object becomes an empty QJsonObject, so a malformed request shows
        // up as a missing value in the test's comparison.
        for (const auto& request : backend_.server().requests("POST", "/api/private/chat"))
            bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
        return bodies;
    }

    // The bar is shown because isVisible() is false for every child of a hidden window, which
    // would make the checks on the placeholder and the rows meaningless.
    std::unique_ptr<MacMemoryAskAIBar> makeBar()
    {
        auto bar = std::make_unique<MacMemoryAskAIBar>(*model_, state_, screen_, defaults_, nullptr);
        bar->resize(600, 160);
        bar->show();
        return bar;
    }

    // Sends the key press alone, without a release. sendEvent delivers it before returning and
    // takes no ownership, so the event can live on the stack and the effect can be checked on the
    // next line.
    static void press(QWidget& field, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&field, &event);
    }

    static void type(QWidget& field, const QString& text) { test::typeInto(field, text); }

    // T stays QWidget where just visibility or geometry is wanted; a test that clicks or reads
    // text names the concrete class.
    template <typename T = QWidget>
    static T& child(QWidget& parent, const char* name)
    {
        return test::namedChild<T>(parent, name);
    }

    // Holds the settings file and removes it when destroyed. It must stay declared above
    // defaults_, whose initialiser already asks it for a path.
    QTemporaryDir dir_;
    Defaults defaults_{dir_.filePath(QStringLiteral("defaults.json"))};
    // The id mem-1 is repeated in model_ below and is the transcriptId the sent questions are
    // expected to carry; change them together.
    MacTabSession session_{"tab", MacSection::memories, QString("mem-1"), true};
    // A reference into session_, not a copy: what a bar writes here is what the tab holds, and it
    // is valid for as long as session_ lives.
    MemoryTabState& state_ = session_.state<MemoryTabState>();
    std::shared_ptr<MemoryDetailViewModel> model_ =
        std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-1"), nullptr, false);
    MacMemoryScreenState screen_;
    test::TestBackend backend_;
};

// The question goes to the memory's chat, tied to the memory first, with the model id as stored
// even when the menu has to show a fallback; a blank question goes nowhere.
TEST_F(MacMemoryAskAIBarTest, SendsTheQuestionWithTheStoredModel)
{
    // Stored before the bar exists, so its first label is what gets checked. The id matches no
    // known model, which makes the bar show gpt-6-sol while the stored text stays as it is.
    mac_window_defaults::selectedChatModel.write(defaults_, QStringLiteral("retired-model"));
    auto bar = makeBar();
    EXPECT_EQ(bar->currentChatModel().id, QStringLiteral("gpt-6-sol"));
    EXPECT_EQ(bar->modelMenuButton().text(), QStringLiteral("6 Sol"));

    // Two rules part here. Sending needs something other than white space, so the button is
    // disabled and Return does nothing; the placeholder needs a field with no characters at all,
    // so two spaces and a line break hide it.
    type(bar->input(), QStringLiteral("  \n"));
    EXPECT_FALSE(bar->sendButton().isEnabled());
    press(bar->input(), Qt::Key_Return);
    EXPECT_TRUE(state_.chatViewModel().rawMessages().empty());
    EXPECT_FALSE(child(*bar, "ask-ai-placeholder").isVisible()) << "spaces hide the placeholder";

    // Cleared through the tab state and not the field, which shows that the field follows the
    // state as well as the other way round.
    state_.setAIInputText(QString());
    EXPECT_TRUE(child(*bar, "ask-ai-placeholder").isVisible());
    type(bar->input(), QStringLiteral("What was decided?"));
    // Shift+Return breaks the line instead of sending, so the two typed parts end up as one
    // question with \n between them.
    press(bar->input(), Qt::Key_Return, Qt::ShiftModifier);
    type(bar->input(), QStringLiteral("And by whom?"));
    EXPECT_EQ(state_.aiInputText(), QStringLiteral("What was decided?\nAnd by whom?"));
    EXPECT_TRUE(bar->sendButton().isEnabled());
    press(bar->input(), Qt::Key_Return);

    const std::vector<QJsonObject> bodies = sent(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].value("message").toString(), QStringLiteral("What was decided?\nAnd by whom?"));
    // The fallback is for display: the bar shows gpt-6-sol, yet the request carries retired-model,
    // the id from the settings.
    EXPECT_EQ(bodies[0].value("model").toString(), QStringLiteral("retired-model"));
    EXPECT_EQ(bodies[0].value("transcriptId").toString(), QStringLiteral("mem-1"));
    EXPECT_FALSE(bodies[0].contains("command"));
    // Sending empties both ends, the tab state and the field on screen.
    EXPECT_EQ(state_.aiInputText(), QString());
    EXPECT_EQ(bar->input().toPlainText(), QString());

    // Accepted, the chat has its conversation and let go of the transcript: the next question is
    // tied to the memory again, in that conversation.
    ASSERT_TRUE(waitUntil([&] { return !state_.chatViewModel().isStreaming(); }));
    // Streaming has to be over first, since a question sent during an answer is ignored. This
    // check also guards the dereference of the optional conversation id further down.
    ASSERT_TRUE(state_.chatViewModel().conversationId());
    state_.setAIInputText(QStringLiteral("Anything else?"));
    bar->send();
    const std::vector<QJsonObject> later = sent(2);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].value("transcriptId").toString(), QStringLiteral("mem-1"));
    EXPECT_EQ(later[1].value("conversationId").toString(), *state_.chatViewModel().conversationId());
}

// The menu's label follows the stored id through retired ids, exact matches and the fallback.
TEST_F(MacMemoryAskAIBarTest, StoredIdResolvesForTheLabel)
{
    // Each row is a stored id and the id the bar must resolve it to. claude-haiku-4-6 is replaced
    // by claude-haiku-4-5, gpt-4o still resolves to itself although the menu does not offer it,
    // and an empty id ends at the fallback gpt-6-sol.
    const std::pair<const char*, const char*> cases[] = {
        {"claude-haiku-4-6", "claude-haiku-4-5"}, {"gpt-4o", "gpt-4o"},  {"GPT-6-SOL", "gpt-6-sol"},
        {"", "gpt-6-sol"},                         {"gemma-4-31b-it", "gemma-4-31b-it"},
    };
    auto bar = makeBar();
    for (const auto& [stored, shown] : cases) {
        // One bar goes through all rows, so the label must also move on from the model of the row
        // before.
        bar->setSelectedChatModelId(QString::fromLatin1(stored));
        EXPECT_EQ(bar->currentChatModel().id, QString::fromLatin1(shown)) << stored;
        EXPECT_EQ(bar->modelMenuButton().text(), bar->currentChatModel().shortName) << stored;
    }
}

// A chat already tied to a transcript keeps it.
TEST_F(MacMemoryAskAIBarTest, KeepsTheChatsTranscript)
{
    // The chat's id differs from the bar's own mem-1 so that the request shows which one won. The
    // bar ties the chat to its memory when the chat has no transcript yet, and must not overwrite
    // one that is there.
    state_.chatViewModel().setTranscriptId(QStringLiteral("mem-0"));
    auto bar = makeBar();
    state_.setAIInputText(QStringLiteral("Summary?"));
    bar->sendButton().click();
    const std::vector<QJsonObject> bodies = sent(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].value("transcriptId").toString(), QStringLiteral("mem-0"));
}

// The menu lists the selectable models under their providers; choosing one stores its id.
TEST_F(MacMemoryAskAIBarTest, ModelMenuStoresTheChoice)
{
    auto bar = makeBar();
    QMenu menu;
    // Filled into a menu of the test's, so nothing has to pop up and block on a choice.
    bar->fillModelMenu(menu);
    QStringList sections;
    QStringList checked;
    QAction* haiku = nullptr;
    // Provider headings are separators that carry text, while a model's action keeps its id in
    // data(). Testing for the separator first keeps headings out of the search for a model.
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            sections << action->text();
        else if (action->data().toString() == QStringLiteral("claude-haiku-4-5"))
            haiku = action;
        EXPECT_NE(action->data().toString(), QStringLiteral("gpt-4o")) << "legacy models are not offered";
    }
    EXPECT_EQ(sections, (QStringList{"OpenAI", "Anthropic", "Google"}));
    ASSERT_NE(haiku, nullptr);
    // trigger() does what a click on the entry would. The setting and the label are read straight
    // afterwards, so both must change before it returns.
    haiku->trigger();
    EXPECT_EQ(mac_window_defaults::selectedChatModel.read(defaults_), QStringLiteral("claude-haiku-4-5"));
    EXPECT_EQ(bar->modelMenuButton().text(), QStringLiteral("Haiku 4.5"));
}

// While an answer streams the input gives way to Generating and Stop; Stop ends it here.
TEST_F(MacMemoryAskAIBarTest, StopEndsTheAnswer)
{
    auto bar = makeBar();
    state_.setAIInputText(QStringLiteral("Who spoke most?"));
    bar->send();
    // No event loop has run since send(), so streaming must be set, and the rows swapped, within
    // the call itself.
    ASSERT_TRUE(state_.chatViewModel().isStreaming());
    EXPECT_TRUE(child(*bar, "ask-ai-generating-row").isVisible());
    EXPECT_FALSE(child(*bar, "ask-ai-input-rows").isVisible());
    for (const bool dark : {false, true}) {
        // Switches the appearance under a bar that is already showing, so the label has to take up
        // the new ink. Palette::mutedInk() is read after the switch and gives the expected colour
        // for that round.
        Appearance::shared().setOverride(dark);
        const auto* generating = bar->findChild<QLabel*>(QStringLiteral("ask-ai-generating"));
        ASSERT_NE(generating, nullptr);
        EXPECT_EQ(generating->palette().color(QPalette::WindowText), Palette::mutedInk()) << "the secondary ink";
    }
    // Appearance::shared() outlives the test; an override left in place would colour the tests
    // that run after it.
    Appearance::shared().setOverride(std::nullopt);
    state_.setAIInputText(QStringLiteral("Next one"));
    bar->send();
    // The one message is the first question. "Next one" is neither added nor sent.
    EXPECT_EQ(state_.chatViewModel().rawMessages().size(), 1u) << "no second question while one is answered";

    bar->stopButton().click();
    EXPECT_FALSE(state_.chatViewModel().isStreaming());
    EXPECT_FALSE(child(*bar, "ask-ai-generating-row").isVisible());
    EXPECT_TRUE(child(*bar, "ask-ai-input-rows").isVisible());
}

// The input's focus reaches the screen for the card's outline; its measured height the tab state.
TEST_F(MacMemoryAskAIBarTest, FocusAndHeightReachTheScreen)
{
    // Keyboard focus belongs to the active window, so the bar sits in a real one that is shown and
    // activated before setFocus(). Activation may take the window system a moment, hence the wait
    // for focus and none for its loss.
    QWidget window;
    auto* bar = new MacMemoryAskAIBar(*model_, state_, screen_, defaults_, nullptr, &window);
    window.resize(600, 300);
    window.show();
    window.activateWindow();
    bar->input().setFocus();
    ASSERT_TRUE(waitUntil([&] { return screen_.isAskAIFocused(); }));
    bar->input().clearFocus();
    EXPECT_FALSE(screen_.isAskAIFocused());

    // Taken while the field is empty, as the height of one line to compare the four lines with.
    const double single = state_.askAIContentHeight();
    state_.setAIInputText(QStringLiteral("one\ntwo\nthree\nfour"));
    ASSERT_TRUE(waitUntil([&] { return state_.askAIContentHeight() > single; }));
    // The measured height is fractional and a widget's is whole, so it is rounded up: 70.2 would
    // give 71, and the last line is not cut off.
    EXPECT_EQ(bar->input().height(), int(std::ceil(state_.askAIContentHeight())));
}

// Folding one bar folds every bar on screen and drops its content; the setting remembers it.
TEST_F(MacMemoryAskAIBarTest, MinimisingFoldsEveryBar)
{
    // Both bars share the settings and the tab state, the two things that link them. Neither is
    // given a parent, so the unique_ptrs own them.
    std::unique_ptr<MacMinimizableChatBar> first(
        MacMemoryAskAIBar::makeFloating(*model_, state_, screen_, defaults_, nullptr));
    std::unique_ptr<MacMinimizableChatBar> second(
        MacMemoryAskAIBar::makeFloating(*model_, state_, screen_, defaults_, nullptr));
    first->show();
    // Put in the tab state, which outlives the bar's content; that is why the text can come back
    // after the content has been destroyed.
    state_.setAIInputText(QStringLiteral("Kept while folded"));
    ASSERT_NE(first->content(), nullptr);

    child<QAbstractButton>(*first, "chat-bar-minimize").click();
    EXPECT_TRUE(mac_window_defaults::chatBarMinimized.read(defaults_));
    // The fold reaches the second bar too, though it was never shown and its button never pressed.
    // Its content is gone, not hidden: the search for an ask bar among its children finds none.
    for (auto* bar : {first.get(), second.get()}) {
        EXPECT_EQ(bar->content(), nullptr);
        EXPECT_EQ(bar->findChild<MacMemoryAskAIBar*>(), nullptr);
    }
    QApplication::processEvents();
    // Unfolded from the other bar, to show that either one's button works for both.
    child<QAbstractButton>(*second, "chat-bar-show").click();
    EXPECT_FALSE(mac_window_defaults::chatBarMinimized.read(defaults_));
    // Looked up again because unfolding builds a new ask bar; a pointer kept from before the fold
    // would dangle.
    auto* bar = first->findChild<MacMemoryAskAIBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->input().toPlainText(), QStringLiteral("Kept while folded"));

    std::unique_ptr<MacMinimizableChatBar> later(
        MacMemoryAskAIBar::makeFloating(*model_, state_, screen_, defaults_, nullptr));
    EXPECT_NE(later->content(), nullptr);
}

// Opening the memory's chat gives it the account's services and binds it to the transcript, whose
// conversation then shows.
TEST_F(MacMemoryAskAIBarTest, TheChatOpensOnTheMemorysTranscript)
{
    auto database = std::make_shared<AppDatabase>(QStringLiteral("ask-bar-chat"));
    // The rows form the chain the chat has to follow: transcript mem-1 to conversation c-mem, then
    // c-mem to message q-1. They are written before the chat opens, and OR REPLACE lets rows with
    // the same ids be overwritten.
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT OR REPLACE INTO conversation (id, name, type, transcriptId, createdAt, updatedAt) VALUES "
                "('c-mem', 'Chat', 'chat', 'mem-1', '2025-06-15T14:00:00.000Z', '2025-06-15T14:00:00.000Z')");
        db.exec("INSERT OR REPLACE INTO message (id, type, sender, date, query, conversationId, createdAt, updatedAt) VALUES "
                "('q-1', 'agentQuery', 'user', '2025-06-15T14:00:00.000Z', 'Who decided?', 'c-mem', "
                "'2025-06-15T14:00:00.000Z', '2025-06-15T14:00:00.000Z')");
    });
    state_.openChat(backend_.sharedClient(), database, QStringLiteral("mem-1"));
    ChatViewModel& chat = state_.chatViewModel();
    EXPECT_TRUE(state_.chatDidConfigure());
    EXPECT_EQ(chat.apiClient(), backend_.sharedClient());
    EXPECT_EQ(chat.transcriptId(), QStringLiteral("mem-1"));
    // The stored messages reach the chat after openChat() has returned, so the section is waited
    // for, and the checks that index it come after this.
    ASSERT_TRUE(waitUntil([&] { return chat.sections().size() == 1; }));
    EXPECT_EQ(chat.conversationId(), QStringLiteral("c-mem"));
    EXPECT_EQ(chat.sections()[0].id(), QStringLiteral("q-1"));
    // Resetting the tab ends the chat's observation of the conversation. It comes before the
    // database is closed, so nothing is still watching a closed queue.
    state_.resetItem(MacSection::memories);
    EXPECT_EQ(chat.observedConversationId(), std::nullopt);
    database->dbQueue()->close();
}

// Where the card's parts sit and what they are painted in, in both appearances: the shadow beside
// the card, the placeholder's inset, the model label's pale plate with its chevron after the name.
TEST_F(MacMemoryAskAIBarTest, CardLooks)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        std::unique_ptr<MacMinimizableChatBar> floating(
            MacMemoryAskAIBar::makeFloating(*model_, state_, screen_, defaults_, nullptr));
        // Takes the bar's own preferred height, so the card and the room for its shadow are not
        // squeezed.
        floating->resize(640, floating->sizeHint().height());
        floating->show();
        QApplication::processEvents();
        QWidget& card = child(*floating, "ask-ai-card");
        // The card widget is larger than the card it paints, with a margin left for the shadow;
        // shape is the painted part. Pixels are read at widget coordinates, which holds at a
        // device pixel ratio of 1.
        const QRect shape = card.geometry().marginsRemoved(MacMemoryAskAIBar::cardShadowRoom());
        const QImage image = floating->grab().toImage();
        const int middle = shape.center().x();

        struct Shade {
            const char* where;
            QPoint at;
            bool shaded;
        };
        // QRect's bottom() and left() are the last row and first column inside the shape, so +4 is
        // the fourth row below it and -3 the third column beside it. The shadow must have faded
        // out by the 17th row below.
        for (const Shade& c : {Shade{"under", QPoint(middle, shape.bottom() + 4), true},
                               Shade{"beside", QPoint(shape.left() - 3, shape.center().y()), true},
                               Shade{"above", QPoint(middle, shape.top() - 2), true},
                               Shade{"past its reach", QPoint(middle, shape.bottom() + 17), false}}) {
            SCOPED_TRACE(c.where);
            const int alpha = qAlpha(image.pixel(c.at));
            EXPECT_EQ(alpha > 0, c.shaded);
            // 6 % of 255 is 15.3, rounded up to 16.
            EXPECT_LE(alpha, 16) << "6 % at most";
        }

        const auto& placeholder = child<QLabel>(card, "ask-ai-placeholder");
        // Measured from the edge of the painted card, not of the widget with its shadow room, to
        // where the text begins. The expected offset is 28 across and 22 down.
        const QPoint text = placeholder.mapTo(&card, placeholder.contentsRect().topLeft())
                            - card.rect().marginsRemoved(MacMemoryAskAIBar::cardShadowRoom()).topLeft();
        EXPECT_EQ(text, QPoint(16 + 12, 12 + 10));

        auto& label = child<QToolButton>(card, "ask-ai-model");
        const QImage plate = label.grab().toImage();
        // The plate's colour is translucent, so the pixel on screen is a mix. QColor(rgb()) drops
        // the alpha and alphaF() becomes the share: at an alpha of 0.05 the result lies 5 % of the
        // way from the card's background to the plate's colour.
        QColor expected = Palette::mutedSurface();
        EXPECT_EQ(QColor(plate.pixel(2, label.height() / 2)).rgb(),
                  motion::between(Palette::cardBackground(), QColor(expected.rgb()), expected.alphaF()).rgb());
        const int name = label.fontMetrics().horizontalAdvance(label.text());
        // The name's width plus 41 fixed points, so a label with a 40-point name is 81 wide.
        EXPECT_EQ(label.width(), 8 + 10 + 4 + name + 4 + 7 + 8);
        // The chevron, muted, 4 points after the name and 8 in from the trailing edge.
        bool chevron = false;
        // The chevron is 7 wide and ends 8 before the edge, so width - 12 is its middle column.
        // Each row is compared with column 2 of the same row, left of the contents; one differing
        // row is enough.
        for (int y = 0; y < label.height(); ++y)
            chevron = chevron || QColor(plate.pixel(label.width() - 8 - 4, y)).rgb() != QColor(plate.pixel(2, y)).rgb();
        EXPECT_TRUE(chevron);
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The send button eases between its two looks over 0.15 s, or changes at once when the user asks
// for less motion.
TEST_F(MacMemoryAskAIBarTest, TheSendButtonEasesIntoItsState)
{
    auto bar = makeBar();
    QApplication::processEvents();
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        MotionPreference::shared().setOverride(reduced);
        // Each round starts from an empty field, so setting any text turns the button from blocked
        // to ready and gives it a change to ease.
        state_.setAIInputText(reduced ? QStringLiteral("Again?") : QStringLiteral("Why?"));
        // Asked right after the change: the easing must already run in the first round and must
        // not start at all in the second.
        EXPECT_EQ(motion::running(&bar->sendButton(), "can-send"), !reduced);
        ASSERT_TRUE(waitUntil([&] { return !motion::running(&bar->sendButton(), "can-send"); }));
        const QImage sendable = bar->sendButton().grab().toImage();
        EXPECT_EQ(QColor(sendable.pixel(6, 16)).rgb(), Palette::accent().rgb());
        state_.setAIInputText(QString());
        // The way back eases too. Without this wait the next round could find the old easing still
        // running and take it for one started under reduced motion.
        ASSERT_TRUE(waitUntil([&] { return !motion::running(&bar->sendButton(), "can-send"); }));
    }
    MotionPreference::shared().setOverride(std::nullopt);
}

// Saves one picture for each appearance and checks just that something was painted; the looks
// themselves are measured in CardLooks.
TEST_F(MacMemoryAskAIBarTest, Screenshots)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        std::unique_ptr<MacMinimizableChatBar> bar(
            MacMemoryAskAIBar::makeFloating(*model_, state_, screen_, defaults_, nullptr));
        bar->resize(640, 150);
        bar->show();
        QApplication::processEvents();
        const QImage image = test::takeScreenshot(*bar, QString("memory-ask-ai-%1").arg(dark ? "dark" : "light"));
        EXPECT_FALSE(test::isBlank(image));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
