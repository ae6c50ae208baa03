/*
 * Drives the email screen the way a user does, through tabs, buttons and a sheet, and checks what
 * it shows and what its models hold. Work that ends later is awaited with waitUntil, and widgets
 * are looked up again by their text or accessible name after each change. Each journey signs in,
 * shows the root window and opens an email before it reads the screen. Appearance and EmailRecents
 * are shared objects that outlast a screen, so the fixture lifts the appearance override
 * afterwards and the recents journey clears the list first. Two plain tests check the status
 * wording and the parsing of item ids without a window.
 */
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include "api/models/EmailDetail.h"
#include "app/Navigation.h"
#include "email/EmailDetailViewModel.h"
#include "email/views/EmailBodyView.h"
#include "email/views/EmailConversationRow.h"
#include "email/views/EmailDetailContent.h"
#include "email/views/EmailThreadActionSheet.h"
#include "email/views/MacEmailDetailView.h"
#include "search/EmailRecents.h"
#include "support/ManualSleep.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace keldra::test {
namespace {

// A signed-in user opening seeded emails in tabs of the main window over the stand-in: reading
// one in full, flagging it and paging its conversation.
class EmailScreenJourneyTest : public MainWindowFixture {
protected:
    // Runs even when an ASSERT has left a test body early, for instance halfway through a loop
    // over light and dark. Without the reset here, a forced appearance would carry over into the
    // next test.
    void TearDown() override
    {
        Appearance::shared().setOverride(std::nullopt);
        MainWindowFixture::TearDown();
    }

    // Asks the detail pane afresh on each call, as opening a tab can change its content. The cast
    // gives null while the pane holds something else, so waits test the result first.
    MacEmailDetailView* emailScreen() const
    {
        return qobject_cast<MacEmailDetailView*>(mainView()->detailPane()->content());
    }

    // Returns once the email has loaded, and only the loaded state will do: an email that ends as
    // unavailable, or has no model, has to be opened with openTab directly. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value, so after a timeout the
    // test goes on.
    QString openEmail(const QString& itemId)
    {
        const QString tabId = app().openTab(MacSection::email, itemId, QStringLiteral("Email"), MacViewHint::default_);
        EXPECT_TRUE(waitUntil([&] {
            return emailScreen() && emailScreen()->model()
                && emailScreen()->model()->load().state == EmailDetailViewModel::Load::State::loaded;
        }));
        return tabId;
    }

    // Needs an email screen in the pane. Hidden buttons are passed over, so a null result means
    // that the user is not offered the button, which is how the tests check that one is gone.
    QPushButton* button(const QString& accessibleName) const
    {
        for (auto* found : emailScreen()->findChildren<QPushButton*>())
            if (found->accessibleName() == accessibleName && found->isVisible())
                return found;
        return nullptr;
    }

    // Takes in hidden labels too, unlike button(). Callers use contains() on the list, which
    // compares whole texts: a label with the expected sentence and anything more does not match.
    QStringList labels() const
    {
        QStringList texts;
        for (auto* label : emailScreen()->findChildren<QLabel*>())
            texts.append(label->text());
        return texts;
    }
};

TEST_F(EmailScreenJourneyTest, AnEmailOpensInATabReadsInFullFlagsAndPagesItsConversation)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot({1400, 900});
    ASSERT_NE(mainView(), nullptr);
    // The id splits at its first colon into the account "google" and the message id
    // "em-demo-thread-4", the part the recents are checked for below.
    const QString tabId = openEmail(QStringLiteral("google:em-demo-thread-4"));
    MacEmailDetailView* screen = emailScreen();
    ASSERT_NE(screen, nullptr);

    // The tab takes the subject and the toolbar gets the email's Gmail address.
    const auto tab = std::find_if(app().tabs().begin(), app().tabs().end(), [&](const MacTab& t) { return t.id == tabId; });
    ASSERT_NE(tab, app().tabs().end());
    EXPECT_EQ(tab->title, "Re: Launch notes for January");
    EXPECT_TRUE(app().emailTabLinks().contains(tabId));
    EXPECT_EQ(EmailRecents::shared().items().front().ref.messageId, "em-demo-thread-4");

    EXPECT_TRUE(labels().contains(QStringLiteral("Dana Reyes")));
    EXPECT_TRUE(labels().contains(QStringLiteral("In demo@keldra.local")));
    // A loaded model does not yet mean a drawn body: the view may still have to be made and laid
    // out.
    ASSERT_TRUE(waitUntil([&] { return screen->content()->bodyView() && screen->content()->bodyView()->isLaidOut(); }));

    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Flag in Keldra")) != nullptr; }));
    button(QStringLiteral("Flag in Keldra"))->click();
    // The flag button changes its accessible name with its state. Names are compared in full, so
    // the old "Flag in Keldra" cannot satisfy this wait.
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Flagged in Keldra")) != nullptr; }));
    EXPECT_EQ(screen->model()->isFlagged(), true);

    button(QStringLiteral("Other messages in this thread"))->click();
    // The page of three around the email, without the email itself.
    ASSERT_TRUE(waitUntil([&] { return screen->findChildren<EmailConversationRow*>().size() == 2; }));
    // The page's controls come with the redraw after its rows: wait for them too.
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Earlier messages")) != nullptr; }));
    button(QStringLiteral("Earlier messages"))->click();
    // Three earlier messages join the two rows already there.
    ASSERT_TRUE(waitUntil([&] { return screen->findChildren<EmailConversationRow*>().size() == 5; }));
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Later messages")) != nullptr; }));
    button(QStringLiteral("Later messages"))->click();
    // One more row is all that is left on the later side, so 5 becomes 6 and the button for later
    // messages goes away.
    ASSERT_TRUE(waitUntil([&] { return screen->findChildren<EmailConversationRow*>().size() == 6; }));
    EXPECT_EQ(button(QStringLiteral("Later messages")), nullptr);

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Laid out anew in the appearance, and its layouts settled.
        ASSERT_TRUE(waitUntil([&] {
            // The body is fetched inside the wait, so a view replaced during the change of
            // appearance is not held on to. Its height has to match its size hint, or the
            // screenshot could catch it half resized.
            const EmailBodyView* body = screen->content()->bodyView();
            return body && body->isLaidOut() && body->height() == body->sizeHint().height();
        }));
        EXPECT_FALSE(isBlank(takeScreenshot(*screen, QStringLiteral("email-tab") + (dark ? "-dark" : "-light"))));
    }
}

TEST_F(EmailScreenJourneyTest, CopiesShortenedEmailsAndUnreadableOnesSayWhy)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot({1400, 900});
    openEmail(QStringLiteral("google:em-demo-kept"));
    // On failure the message lists all label texts, which shows what the screen said instead.
    EXPECT_TRUE(labels().contains(QStringLiteral(
        "This is a copy you saved in Keldra from Jan 5, 2025, not the current message in Gmail. Gmail needs to be connected again.")))
        << labels().join(u'|').toStdString();
    ASSERT_NE(button(QStringLiteral("Reconnect Gmail")), nullptr);
    button(QStringLiteral("Reconnect Gmail"))->click();
    EXPECT_EQ(app().navigation().settingsSection(), MacSettingsSection::email);

    openEmail(QStringLiteral("google:em-demo-long"));
    EXPECT_TRUE(labels().contains(QStringLiteral("This is a long message. Keldra is showing the first part.")));
    EXPECT_TRUE(labels().contains(QStringLiteral("Attachment details aren't available for this copy.")));

    // openEmail would time out here, since this email ends in the unavailable state.
    app().openTab(MacSection::email, QStringLiteral("google:em-demo-deleted"), QStringLiteral("Email"), MacViewHint::default_);
    ASSERT_TRUE(waitUntil([&] {
        return emailScreen() && emailScreen()->model()->load().state == EmailDetailViewModel::Load::State::unavailable;
    }));
    EXPECT_TRUE(labels().contains(QStringLiteral("This email isn't in the account any more. It may have been deleted.")));
    EXPECT_TRUE(labels().contains(QStringLiteral("Keldra's saved copy isn't complete enough to show.")));
    // A deleted email will not come back, so no retry is offered.
    EXPECT_EQ(button(QStringLiteral("Try again")), nullptr);

    // With nothing before the colon there is no reference and so no model. Nothing is loaded, and
    // the page can be checked without waiting.
    app().openTab(MacSection::email, QStringLiteral(":no-account"), QStringLiteral("Email"), MacViewHint::default_);
    ASSERT_NE(emailScreen(), nullptr);
    EXPECT_EQ(emailScreen()->model(), nullptr);
    EXPECT_TRUE(labels().contains(QStringLiteral("This email can't be opened")));
    // The page follows a change of appearance.
    for (const bool dark : {true, false}) {
        Appearance::shared().setOverride(dark);
        auto* title = emailScreen()->findChild<QLabel*>(QStringLiteral("email-unopenable-title"));
        ASSERT_NE(title, nullptr);
        // Palette gives the colour for the appearance in force, so the expected value is read
        // after the override is set.
        EXPECT_EQ(title->palette().color(QPalette::WindowText), Palette::primaryText()) << (dark ? "dark" : "light");
    }
}

TEST_F(EmailScreenJourneyTest, AThreadStartedFromAnEmailOpensWhenTheBackendHasReadIt)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot({1400, 900});
    openEmail(QStringLiteral("google:em-demo-plain"));
    MacEmailDetailView* screen = emailScreen();
    ManualSleep sleep;
    // Put in place before the sheet is opened, so that the pauses between status requests pass
    // only when the test advances them.
    screen->model()->setSleep(sleep.sleeper());
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Start a Thread")) != nullptr; }));
    button(QStringLiteral("Start a Thread"))->click();
    EmailThreadActionSheet* sheet = screen->content()->threadActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Start a Thread");
    // Looks in the sheet, not the screen, and goes by the button's text. Like button(), it returns
    // null for a hidden one.
    const auto sheetButton = [&](const char* title) -> QPushButton* {
        for (auto* found : sheet->findChildren<QPushButton*>())
            if (found->text() == QLatin1String(title) && found->isVisible())
                return found;
        return nullptr;
    };
    ASSERT_NE(sheetButton("Save"), nullptr);
    // Saving needs an intent: the button is disabled while the field is empty and enabled as soon
    // as text is set.
    EXPECT_FALSE(sheetButton("Save")->isEnabled());
    sheet->findChild<QPlainTextEdit*>(QStringLiteral("emailThreadIntent"))->setPlainText(QStringLiteral("Book the room"));
    ASSERT_TRUE(sheetButton("Save")->isEnabled());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*sheet, QStringLiteral("email-thread-sheet") + (dark ? "-dark" : "-light"))));
        // The form takes the new colours and keeps what was typed.
        EXPECT_EQ(sheet->findChild<QPlainTextEdit*>(QStringLiteral("emailThreadIntent"))->toPlainText(), "Book the room");
        for (auto* label : sheet->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Keldra keeps this version")))
                EXPECT_EQ(label->palette().color(QPalette::WindowText), Palette::faintInk()) << (dark ? "dark" : "light");
    }
    Appearance::shared().setOverride(std::nullopt);
    sheetButton("Save")->click();
    ASSERT_TRUE(waitUntil([&] { return sheetButton("Done") != nullptr; }));
    // Copied now, while the sheet shows the result, to be compared with the tab that opens at the
    // end.
    const QString threadId = screen->model()->actionState().result->threadId;
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("emailThreadStatus"))->text(),
              "Keldra is reading the Thread now. You can close this; it will finish on its own.");
    // Each status is asked for after a pause: queued, then pending, then done.
    for (const auto progress : {EmailOperationProgress::queued, EmailOperationProgress::pending}) {
        // One interval lets one status request go. Waiting for its progress before the next
        // advance keeps queued and pending apart, so neither can be skipped unseen.
        sleep.advance(screen->model()->pollInterval());
        ASSERT_TRUE(waitUntil([&] { return screen->model()->actionState().progress == progress; }));
    }
    sleep.advance(screen->model()->pollInterval());
    // The done status opens the thread by itself, with no click on the sheet.
    ASSERT_TRUE(waitUntil([&] { return app().activeTab() && app().activeTab()->section == MacSection::read; }));
    EXPECT_EQ(app().activeTab()->itemId, threadId);
}

TEST(EmailThreadActionSheetTest, SaysHowFarTheBackendHasGot)
{
    using P = EmailOperationProgress;
    // The failure text is built from these two parts, with either a full stop or a colon and the
    // backend's message between them. A message of " \n " is blank once trimmed and counts as
    // none, while " No text. " is trimmed and keeps its own full stop, so no second one is added.
    // The "x" does not appear in the text.
    const QString failedStart = QStringLiteral("The email is saved, but Keldra could not finish reading the Thread");
    const QString failedEnd = QStringLiteral(" It will try again the next time the Thread is updated.");
    EXPECT_EQ(EmailThreadActionSheet::statusText(P::done, std::nullopt), "The Thread is ready.");
    EXPECT_EQ(EmailThreadActionSheet::statusText(P::failed, std::nullopt), failedStart + "." + failedEnd);
    EXPECT_EQ(EmailThreadActionSheet::statusText(P::failed, EmailOperationFailure{"x", " \n "}), failedStart + "." + failedEnd);
    EXPECT_EQ(EmailThreadActionSheet::statusText(P::failed, EmailOperationFailure{"x", " No text. "}),
              failedStart + ": No text." + failedEnd);
}

TEST(MacEmailDetailViewTest, ReadsTheReferenceAtItsFirstColonOnly)
{
    // Both sides must be non-empty, or there is no reference. Later colons belong to the message
    // id, as in "a:b:c", which gives "a" and "b:c", and spaces are kept as they are.
    const struct {
        const char* itemId;
        std::optional<EmailRef> ref;
    } cases[] = {
        {"google:m1", EmailRef{"google", "m1"}}, {"a:b:c", EmailRef{"a", "b:c"}}, {" a : b ", EmailRef{" a ", " b "}},
        {":m1", std::nullopt}, {"google:", std::nullopt}, {"google", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacEmailDetailView::emailRef(QString::fromUtf8(c.itemId)), c.ref) << c.itemId;
    // A colon that carries any mark or joiner is part of another character, not a separator.
    for (const QString& joined : {QStringLiteral("\u0301"), QStringLiteral("\u20DD"), QStringLiteral("\u0903"), QStringLiteral("\u200D")}) {
        // The first colon is followed by a combining mark or the zero-width joiner, so the split
        // falls on the second: the account keeps the first colon, the mark and "b", and the
        // message id is "c".
        const QString itemId = QStringLiteral("a:") + joined + QStringLiteral("b:c");
        EXPECT_EQ(MacEmailDetailView::emailRef(itemId), (EmailRef{QStringLiteral("a:") + joined + QStringLiteral("b"), "c"}))
            << itemId.toStdString();
    }
}

} // namespace
} // namespace keldra::test

namespace keldra::test {
namespace {

using RecentEmailsJourneyTest = EmailScreenJourneyTest;

// An email opened again, its tab still open or closed, comes to the front of the recently opened
// emails the search offers.
TEST_F(RecentEmailsJourneyTest, AnEmailOpenedAgainMovesToTheFront)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot({1400, 900});
    // Entries left by earlier tests would otherwise show up in the order compared below.
    EmailRecents::shared().clear();
    const auto openEmailAgain = [&](const char* messageId) {
        app().openTab(MacSection::email, QStringLiteral("google:") + QLatin1String(messageId), QStringLiteral("Email"),
                      MacViewHint::default_);
        // The loaded state alone could still be that of the email opened before, so the item id
        // has to match as well. The recents are awaited too, because the order is read straight
        // after.
        EXPECT_TRUE(waitUntil([&] {
            return emailScreen() && emailScreen()->itemId().endsWith(QLatin1String(messageId)) &&
                   emailScreen()->model()->load().state == EmailDetailViewModel::Load::State::loaded &&
                   !EmailRecents::shared().items().empty() &&
                   EmailRecents::shared().items().front().ref.messageId == QLatin1String(messageId);
        })) << messageId;
    };
    const auto order = [] {
        QStringList ids;
        for (const EmailSearchItem& item : EmailRecents::shared().items())
            ids.append(item.ref.messageId);
        return ids;
    };
    openEmailAgain("em-demo-format");
    openEmailAgain("em-demo-plain");
    openEmailAgain("em-demo-format");
    // Three openings leave two entries: the second opening of "em-demo-format" moves its entry and
    // adds none.
    EXPECT_EQ(order(), (QStringList{"em-demo-format", "em-demo-plain"}));
    // Closes the tab of "em-demo-format", the one in front, and leaves the one of "em-demo-plain"
    // open. The next two calls therefore cover both ways of reopening: plain moves ahead through
    // its open tab, then format through a new one.
    app().closeTab(*app().activeTabId());
    openEmailAgain("em-demo-plain");
    openEmailAgain("em-demo-format");
    EXPECT_EQ(order(), (QStringList{"em-demo-format", "em-demo-plain"}));
}

} // namespace
} // namespace keldra::test
