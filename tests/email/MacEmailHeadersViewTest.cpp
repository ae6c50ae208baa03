/*
 * Tests the card that shows an email draft's headers and saves edits to them. Typing starts a
 * pause, and when that runs out, or a field is left, the changed headers go to a save callback;
 * the tests record each call as JSON and decide when and how it answers. The pause runs on a
 * manual clock, while focus, saves and journal writes go through the event loop and are waited
 * for. The journal tests build a second card and journal over the same folder to act out a
 * restart.
 */
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "devserver/DevServer.h"
#include "email/views/MacEmailHeadersView.h"
#include "storage/DraftJournal.h"
#include "support/ManualSleep.h"
#include "support/RestartedJournal.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"

#include <sandcell/NextTimeout.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using Field = MacEmailHeadersView::Field;
using HeadersStatus = MacEmailHeadersView::Status;

namespace {

// Comparing JSON text shows which members a save carries as well as their values: an unchanged
// header is missing, an emptied one is an empty string.
QByteArray editsJson(const EmailHeaderEdits& edits)
{
    json::Json j;
    to_json(j, edits);
    return json::serialize(j);
}

// The members are subject, From, To, Cc and Bcc. Bcc is absent here, which the layout test needs.
const AssetEmailHeaders draftHeaders{QStringLiteral("Budget review"), QStringLiteral("Demo <demo@keldra.local>"),
                                     QStringLiteral("dana@example.com"), QStringLiteral("sam@example.com"), std::nullopt};

// The fixture's members outlive the views, which are locals of the test bodies, so the callback,
// the clock and the gate stay valid for as long as a view can use them.
class MacEmailHeadersViewTest : public ::testing::Test {
protected:
    // Each save is recorded; while `hold` is set it waits for release().
    static QCoro::Task<bool> recordSave(MacEmailHeadersViewTest* test, EmailHeaderEdits edits)
    {
        // Recorded before the wait, so a save that is still held already counts as sent.
        test->saves.push_back(editsJson(edits));
        if (test->hold)
            co_await sandcell::NextTimeout(&test->gate);
        // Read after the wait: a test can choose the outcome while the save is in flight.
        co_return test->answer;
    }

    // Builds a shown, active card. The save lambda only forwards to recordSave, whose arguments
    // live in the coroutine's own frame, so nothing the lambda captured is read after the wait.
    std::unique_ptr<MacEmailHeadersView> card(std::optional<AssetEmailHeaders> headers = draftHeaders, bool editable = true)
    {
        auto made = std::make_unique<MacEmailHeadersView>(
            std::move(headers), editable, [this](EmailHeaderEdits edits) { return recordSave(this, std::move(edits)); });
        // From here the pause ends when a test advances the clock, not with real time.
        made->setSleep(sleep.sleeper());
        made->resize(520, made->sizeHint().height());
        made->show();
        made->activateWindow();
        // Focus changes reach the fields only in an active window, and several tests depend on
        // them.
        QApplication::setActiveWindow(made.get());
        return made;
    }

    QLineEdit* field(MacEmailHeadersView& view, const char* name)
    {
        return view.findChild<QLineEdit*>(QStringLiteral("email-header-") + QString::fromLatin1(name));
    }

    // Lets the held save go on. The timer fires on the next turn of the event loop, and the
    // condition that never holds keeps the loop running for 20 ms, long enough for the save to
    // finish and the card to take in its answer.
    void release()
    {
        gate.start(0);
        waitUntil([] { return false; }, std::chrono::milliseconds(20));
    }

    // Advances by exactly the card's own pause, so the tests follow if that constant changes.
    void pauseRunsOut() { sleep.advance(MacEmailHeadersView::pause); }

    ManualSleep sleep;
    std::vector<QByteArray> saves;
    bool hold = false;
    bool answer = true;
    QTimer gate;
};

TEST_F(MacEmailHeadersViewTest, OnlyChangedHeadersAreSentAsTyped)
{
    auto view = card();
    pauseRunsOut();
    EXPECT_TRUE(saves.empty()) << "opening sends nothing";

    // Compared with the ends trimmed, this is still "Budget review", so it is no edit.
    field(*view, "subject")->setText(QStringLiteral("  Budget review \n"));
    pauseRunsOut();
    EXPECT_TRUE(saves.empty()) << "spaces at the ends are no change";

    // The doubled space inside does count as a change. The text is sent with its outer spaces,
    // while the copy kept for later comparison is trimmed.
    field(*view, "subject")->setText(QStringLiteral(" Budget  review "));
    field(*view, "cc")->setText(QString());
    pauseRunsOut();
    ASSERT_EQ(saves.size(), 1u);
    // The untouched To header is left out, whereas the emptied Cc goes along as an empty text,
    // which is how it gets cleared.
    EXPECT_EQ(saves[0], R"({"subject":" Budget  review ","cc":""})");
    EXPECT_EQ(view->sent(), (EmailHeaderEdits{QStringLiteral("Budget  review"), QStringLiteral("dana@example.com"), QString(), QString()}));
    EXPECT_EQ(view->status(), HeadersStatus::idle);
    // The card now compares with what was sent, so another pause finds nothing to do.
    pauseRunsOut();
    EXPECT_EQ(saves.size(), 1u);
}

// A subject typed a key every half second never leaves the pause: however long the typing goes on,
// it is saved once, when the pause after the last key runs out.
TEST_F(MacEmailHeadersViewTest, TypingWithoutAPauseIsSavedOnceItStops)
{
    auto view = card();
    QString typed;
    // Twelve seconds pass in all, 24 keys at 500 ms each. A pause that did not start over with
    // each key would run out on the way and save part of the word.
    for (int key = 0; key < 24; ++key) {
        typed += u'k';
        field(*view, "subject")->setText(typed);
        sleep.advance(std::chrono::milliseconds(500));
    }
    pauseRunsOut();
    ASSERT_TRUE(waitUntil([&] { return !saves.empty() && view->status() == HeadersStatus::idle; }));
    // A single save holding all 24 letters shows that no shorter version went out before it.
    EXPECT_EQ(saves, (std::vector<QByteArray>{R"({"subject":")" + QByteArray(24, 'k') + R"("})"}));
}

TEST_F(MacEmailHeadersViewTest, LeavingAFieldSavesAtOnceAndSavesNeverOverlap)
{
    auto view = card();
    hold = true;
    QLineEdit* to = field(*view, "to");
    to->setFocus();
    // The card learns of focus through events, so the test waits until it knows which field is
    // being edited.
    ASSERT_TRUE(waitUntil([&] { return view->focus() == Field::to; }));
    to->setText(QStringLiteral("dana@example.com, ann@example.com"));
    // The clock is not advanced here: leaving the To field is what sends the save.
    field(*view, "subject")->setFocus();
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 1; }));
    EXPECT_EQ(view->status(), HeadersStatus::saving);
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("email-headers-saving"))->isVisibleTo(view.get()));

    field(*view, "subject")->setText(QStringLiteral("New subject"));
    // Return and the end of the pause would each ask for a save; both must hold back while the
    // first is unanswered.
    emit field(*view, "subject")->returnPressed();
    pauseRunsOut();
    EXPECT_EQ(saves.size(), 1u) << "no second request while one is in flight";

    // Set while the save is still held, so it is that first save that fails.
    answer = false;
    release();
    EXPECT_EQ(view->status(), HeadersStatus::failed);
    auto* failure = view->findChild<QLabel*>(QStringLiteral("email-headers-failure"));
    EXPECT_TRUE(failure->isVisibleTo(view.get()));
    // "Retry" is its text alone, 6 after the message, at the row's trailing edge.
    auto* retry = view->findChild<QPushButton*>(QStringLiteral("email-headers-retry"));
    // Both rectangles are mapped into the card's coordinates, since a widget's own position is
    // relative to its direct parent.
    const QRect message(failure->mapTo(view.get(), QPoint()), failure->size());
    const QRect button(retry->mapTo(view.get(), QPoint()), retry->size());
    EXPECT_EQ(button.width(), retry->fontMetrics().horizontalAdvance(retry->text()));
    // QRect's right edge is the last pixel inside, hence the extra 1: a message ending at 99 and a
    // button starting at 106 leave 106 - 99 - 1 = 6 pixels.
    EXPECT_EQ(button.left() - message.right() - 1, 6);
    EXPECT_EQ(button.right(), field(*view, "subject")->mapTo(view.get(), QPoint(field(*view, "subject")->width() - 1, 0)).x());

    // Has to be cleared before the click, or the retried save would wait at the gate again.
    hold = false;
    answer = true;
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 2 && view->status() == HeadersStatus::idle; }));
    // The retry works out the changes anew: it holds the recipients that failed and the subject
    // typed in the meantime, in one request.
    EXPECT_EQ(saves[1], R"({"subject":"New subject","to":"dana@example.com, ann@example.com"})");
}

// Typing not yet saved when the program dies comes back into its fields when the draft opens
// again, over what the server holds now, and is saved; the entry goes once a save took it.
TEST_F(MacEmailHeadersViewTest, TypingLeftUnsavedByACrashComesBackAndIsSaved)
{
    QTemporaryDir folder;
    const QString key = DraftJournal::emailHeadersKey(QStringLiteral("asset-draft"));
    auto journal = std::make_shared<DraftJournal>(folder.path());
    {
        auto before = card();
        before->setJournal(journal, key);
        field(*before, "subject")->setText(QStringLiteral("Budget review, v2"));
        field(*before, "to")->setText(QStringLiteral("dana@example.com, ann@"));
        // Idle means the journal has written what it was given. The card then goes away with its
        // pause still open, so the typing survives in the journal alone.
        ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
        EXPECT_TRUE(saves.empty());
    }
    // Lets go of the first journal before a second one opens the folder, as a restart would.
    journal.reset();

    auto restarted = std::make_shared<DraftJournal>(folder.path());
    AssetEmailHeaders server = draftHeaders;
    // Changed on the server since the crash, in a field the user had not touched.
    server.cc = QStringLiteral("lee@example.com");
    answer = false;
    auto after = card(server);
    // Attaching the journal is what puts the kept typing back. The card starts with the server's
    // headers, so the two differ and the next pause saves the difference.
    after->setJournal(restarted, key);
    EXPECT_EQ(field(*after, "subject")->text(), QStringLiteral("Budget review, v2"));
    EXPECT_EQ(field(*after, "to")->text(), QStringLiteral("dana@example.com, ann@"));
    EXPECT_EQ(field(*after, "cc")->text(), QStringLiteral("lee@example.com")) << "an untouched field keeps the server's";
    pauseRunsOut();
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 1 && after->status() == HeadersStatus::failed; }));
    EXPECT_EQ(saves[0], R"({"subject":"Budget review, v2","to":"dana@example.com, ann@"})");
    // The typing has not reached the server yet, so another crash at this point must still find
    // it.
    EXPECT_TRUE(restarted->read(key)) << "a refused save keeps the entry";

    answer = true;
    after->findChild<QPushButton*>(QStringLiteral("email-headers-retry"))->click();
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 2 && after->status() == HeadersStatus::idle; }));
    ASSERT_TRUE(waitUntil([&] { return restarted->isIdle(); }));
    // Asked through another journal on the same folder, so the answer does not rest on what the
    // running one remembers.
    EXPECT_FALSE(test::RestartedJournal(folder.path()).read(key));
    field(*after, "subject")->setText(QStringLiteral("Budget review, v3"));
    // Read without waiting for the write: the journal knows the new entry as soon as the text
    // changes.
    EXPECT_TRUE(restarted->read(key)) << "typing after the restore is journaled again";
}

// Opened while the start's sender holds the kept typing: the fields take it up at once, typing on
// is journaled over it (a kill keeps it), showing the draft again does not bring the older entry
// back, and the save waits until the sender lets the entry go.
TEST_F(MacEmailHeadersViewTest, TypingKeptWhileTheStartSendsItIsTakenUpAndSavedAfter)
{
    QTemporaryDir folder;
    const QString key = DraftJournal::emailHeadersKey(QStringLiteral("asset-draft"));
    {
        auto journal = std::make_shared<DraftJournal>(folder.path());
        auto before = card();
        before->setJournal(journal, key);
        field(*before, "subject")->setText(QStringLiteral("Budget review, v2"));
        ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
    }
    auto restarted = std::make_shared<DraftJournal>(folder.path());
    // Claiming the entry marks it as being sent by someone else, and the card must not save it at
    // the same time.
    ASSERT_TRUE(restarted->claim(key)) << "the start's sender";
    auto after = card();
    after->setJournal(restarted, key);
    EXPECT_EQ(field(*after, "subject")->text(), QStringLiteral("Budget review, v2"));
    // Typed while the claim is held. It must replace v2 in the journal without waiting for the
    // release.
    field(*after, "subject")->setText(QStringLiteral("Budget review, v3"));
    // Attaching the same journal and key again is what showing the draft again amounts to. A
    // second restore would put v2 over the newer typing.
    after->setJournal(restarted, key);
    EXPECT_EQ(field(*after, "subject")->text(), QStringLiteral("Budget review, v3"));
    ASSERT_TRUE(waitUntil([&] { return restarted->isIdle(); }));
    EXPECT_TRUE(test::RestartedJournal(folder.path()).read(key)->text.contains(QStringLiteral("v3"))) << "a kill now keeps it";
    pauseRunsOut();
    // Gives a save that wrongly ignored the claim the chance to show up before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(saves.empty()) << "the sender holds the entry";

    // The release alone sets the waiting save going; the clock is not advanced again. What goes
    // out is the newest text, so this card never sends v2.
    restarted->release(key);
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 1 && after->status() == HeadersStatus::idle; }));
    EXPECT_EQ(saves[0], R"({"subject":"Budget review, v3"})");
}

// A field emptied before a crash is not taken up: it would empty what the draft holds.
TEST_F(MacEmailHeadersViewTest, AFieldEmptiedBeforeACrashKeepsTheServersText)
{
    QTemporaryDir folder;
    const QString key = DraftJournal::emailHeadersKey(QStringLiteral("asset-draft"));
    {
        auto journal = std::make_shared<DraftJournal>(folder.path());
        auto before = card();
        before->setJournal(journal, key);
        // Emptying a field is journaled like other typing, so the entry holds an empty subject
        // next to the new Cc.
        field(*before, "subject")->clear();
        field(*before, "cc")->setText(QStringLiteral("lee@example.com"));
        ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
    }
    auto restarted = std::make_shared<DraftJournal>(folder.path());
    auto after = card();
    after->setJournal(restarted, key);
    EXPECT_EQ(field(*after, "subject")->text(), QStringLiteral("Budget review"));
    EXPECT_EQ(field(*after, "cc")->text(), QStringLiteral("lee@example.com"));
    pauseRunsOut();
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 1; }));
    // The subject must be missing here: an empty text in its place would clear the subject on the
    // server.
    EXPECT_EQ(saves[0], R"({"cc":"lee@example.com"})");
}

// Headers that arrive during editing leave all the fields alone, not just the focused one: the
// subject keeps its old text as well. Once the field is left and its edit saved, the next headers
// replace everything.
TEST_F(MacEmailHeadersViewTest, NewHeadersWaitWhileTheUserEdits)
{
    auto view = card();
    QLineEdit* to = field(*view, "to");
    to->setFocus();
    ASSERT_TRUE(waitUntil([&] { return view->focus() == Field::to; }));
    to->setText(QStringLiteral("typed@example.com"));
    AssetEmailHeaders newer = draftHeaders;
    newer.subject = QStringLiteral("From the server");
    newer.to = QStringLiteral("server@example.com");
    view->setHeaders(newer);
    EXPECT_EQ(view->text(Field::to), QStringLiteral("typed@example.com"));
    EXPECT_EQ(view->text(Field::subject), QStringLiteral("Budget review"));

    to->clearFocus();
    // All three must hold before new headers are taken: no field focused, the save sent, and its
    // answer in.
    ASSERT_TRUE(waitUntil([&] { return !view->focus() && view->status() == HeadersStatus::idle && saves.size() == 1; }));
    newer.subject = QStringLiteral("Again from the server");
    view->setHeaders(newer);
    EXPECT_EQ(view->text(Field::subject), QStringLiteral("Again from the server"));
    // The server's value replaces even the recipients that were just saved, because nothing is
    // left unsaved.
    EXPECT_EQ(view->text(Field::to), QStringLiteral("server@example.com"));
    // The copy used for comparison moves along with the field; otherwise the server's own subject
    // would look like an edit and be sent back.
    EXPECT_EQ(view->sent().subject, QStringLiteral("Again from the server"));
}

TEST_F(MacEmailHeadersViewTest, LayoutsShowWhatTheDraftHas)
{
    auto editing = card();
    EXPECT_FALSE(field(*editing, "bcc")->isVisibleTo(editing.get())) << "no Bcc row without a Bcc";
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*editing, dark ? "email-headers-editing-dark" : "email-headers-editing-light")));
    }
    AssetEmailHeaders withBcc = draftHeaders;
    withBcc.bcc = QStringLiteral("boss@example.com");
    auto reading = card(withBcc, false);
    EXPECT_EQ(reading->findChildren<QLineEdit*>().size(), 0);
    // One label for each of the five headers, as all of them are filled in here.
    EXPECT_EQ(reading->findChildren<QLabel*>(QStringLiteral("email-header-value")).size(), 5);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*reading, dark ? "email-headers-reading-dark" : "email-headers-reading-light")));
    }
    Appearance::shared().setOverride(std::nullopt);
    auto bcc = card(withBcc, true);
    EXPECT_TRUE(field(*bcc, "bcc")->isVisibleTo(bcc.get()));

    // The reading layout shows nothing at all without a header to show.
    const auto shownInAScreen = [](std::optional<AssetEmailHeaders> headers) {
        // A widget is visible only if its parent is, so the view sits in a shown parent. The
        // parent also owns the view and deletes it when the lambda returns, after the results have
        // been read.
        QWidget screen;
        auto* view = new MacEmailHeadersView(std::move(headers), false, {}, &screen);
        screen.show();
        return std::pair{view->isVisible(), view->findChildren<QLabel*>(QStringLiteral("email-header-value")).size()};
    };
    EXPECT_EQ(shownInAScreen(std::nullopt), (std::pair<bool, qsizetype>{false, 0}));
    // Headers that hold nothing but white space count as missing, so the card hides as it does
    // with no headers at all.
    EXPECT_EQ(shownInAScreen(AssetEmailHeaders{QStringLiteral(" "), {}, QStringLiteral("\n"), {}, {}}),
              (std::pair<bool, qsizetype>{false, 0}));
    // A sender alone is enough to show the card, with a single row.
    EXPECT_EQ(shownInAScreen(AssetEmailHeaders{{}, QStringLiteral("me@x.io"), {}, {}, {}}),
              (std::pair<bool, qsizetype>{true, 1}));
}

} // namespace
