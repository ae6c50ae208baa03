// The document screen over the stand-in's real asset shape and document routes: a seeded document
// opens from the local table, edits save after typing stops, a server text merges into the edits,
// and unsaved edits are saved on leaving.

#include "DocumentScreenFixture.h"
#include "documents/DocumentRowFollower.h"
#include "documents/MacWriterAutosaveController.h"
#include "documents/views/DocumentChatHandle.h"
#include "documents/views/DraftNoticeBar.h"
#include "documents/views/DraftSentHeader.h"
#include "documents/DocumentTitleActions.h"
#include "documents/views/DocumentDraftActions.h"
#include "documents/views/DocumentMoreMenu.h"
#include "documents/views/DocumentTitleRow.h"
#include "ui/MacRenameDialog.h"
#include "ui/MotionPreference.h"
#include "ui/RevealClip.h"
#include "email/views/MacEmailHeadersView.h"
#include "support/OpenedLinks.h"
#include "support/RestartedJournal.h"
#include "support/StepHostStub.h"
#include "storage/AssetRecord.h"
#include "storage/DraftJournal.h"
#include "ui/ProgressSpinner.h"
#include "devserver/PacketRoutes.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using MacDocumentDetailViewTest = DocumentScreenFixture;

// Follows one text through the whole path: row content to reader, reader to editor, editor to a
// waiting save, the request body, and last the merge base. Each stage is compared with the one
// before, so a conversion that changes the Markdown on the way shows up at the stage where it
// happens.
TEST_F(MacDocumentDetailViewTest, ASeededDocumentOpensFromItsRowAndSavesWhatIsTyped)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    // Waited for apart from the asset itself: value_or makes a missing text and an empty one look
    // the same, so without this the comparisons below could pass on two empty strings.
    ASSERT_TRUE(waitUntil([&] { return !tab().asset()->content.value_or(QString()).isEmpty(); }, syncWait));
    // The read-only text is the editor's own rendering, read-only.
    auto* reader = view.findChild<MacRichTextEditor*>(QStringLiteral("document-reader"));
    ASSERT_TRUE(reader && reader->isVisible());
    EXPECT_FALSE(reader->isEditable());
    EXPECT_EQ(reader->markdownText(), tab().asset()->content.value_or(QString()));
    screenshots(QStringLiteral("document-reading"));

    view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
    ASSERT_TRUE(view.editor()->isVisible());
    EXPECT_EQ(view.editor()->markdownText(), tab().asset()->content.value_or(QString()));
    // The new line goes in front, so the typed text surely differs from the seeded one and begins
    // with words that the row never held.
    const QString typed = QStringLiteral("Opening line\n") + view.editor()->markdownText();
    typeInto(*view.editor(), typed);
    // Read with no wait: typing has to queue the save within the same call, before any pause has
    // run out.
    EXPECT_EQ(tab().autosave().pendingSave()->content, typed);
    screenshots(QStringLiteral("document-editing"));

    ASSERT_TRUE(waitUntil([&] { return !savedContents("asset-demo-brief").empty(); }, syncWait));
    // The body is parsed before it is compared, so it does not matter how the request escapes line
    // breaks or other characters.
    const json::Json sent = json::Json::parse(savedContents("asset-demo-brief").front());
    EXPECT_EQ(QString::fromStdString(sent["content"].get<std::string>()), typed);
    ASSERT_TRUE(waitUntil([&] { return tab().text().base == typed; }, syncWait)) << "the saved text is the new base";
}

TEST_F(MacDocumentDetailViewTest, TheChatPaneOpensBesideTheDocumentAndKeepsItsDraggedWidth)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("document-chat-pane")), nullptr) << "made when it first opens";
    view.findChild<QPushButton*>(QStringLiteral("document-chat-toggle"))->click();
    auto* pane = view.findChild<QWidget*>(QStringLiteral("document-chat-pane"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->width(), 360);
    auto* handle = view.findChild<DocumentChatHandle*>(QStringLiteral("document-chat-handle"));
    // The pane stands on the trailing side, so a drag to the left is negative and widens it: 360 -
    // (-50) = 410.
    emit handle->dragged(-50, true);
    emit handle->released();
    EXPECT_EQ(pane->width(), 410);
    // The dragged width has to reach the saved setting as well as the widget; it is read after the
    // release, when the drag is over.
    EXPECT_EQ(view.savedChatWidth(), 410);
}

// The pane slides in from the trailing edge and fades in, and leaves the same way; closed
// midway it goes back from where it stood. With less motion it comes and goes at once.
TEST_F(MacDocumentDetailViewTest, TheChatPaneSlidesInAndOut)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    auto& toggle = *view.findChild<QPushButton*>(QStringLiteral("document-chat-toggle"));
    auto& side = *view.findChild<RevealClip*>();
    // The clip holds the pane and its drag handle together, so its full extent is the pane's 360
    // plus the handle's width.
    const int fullWidth = 360 + int(MacDocumentDetailView::chatHandleWidth);

    toggle.click();
    // These checks run before the event loop turns again, so the slide has begun but not advanced:
    // it is moving, and its extent is still 0.
    EXPECT_TRUE(side.isMoving());
    EXPECT_EQ(side.shownExtent(), 0) << "the pane starts at the trailing edge";
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("document-chat-veil"))->isVisible()) << "and faded";
    // Some of the pane has to show before the second click, or the close would start from nothing
    // and prove nothing about turning back midway.
    ASSERT_TRUE(waitUntil([&] { return side.shownExtent() > 0; }));
    toggle.click();
    EXPECT_TRUE(side.isMoving()) << "closing goes on from where it stands";
    ASSERT_TRUE(waitUntil([&] { return !side.isMoving(); }));
    EXPECT_FALSE(side.isVisible());

    toggle.click();
    ASSERT_TRUE(waitUntil([&] { return !side.isMoving(); }));
    EXPECT_EQ(side.shownExtent(), fullWidth);
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("document-chat-veil"))->isVisible())
        << "fully shown, nothing washes the pane";

    // With the override on, the results of both clicks are read with no wait in between: the pane
    // must be hidden or at full width by the time click() returns.
    MotionPreference::shared().setOverride(true);
    toggle.click();
    EXPECT_FALSE(side.isVisible());
    toggle.click();
    EXPECT_EQ(side.shownExtent(), fullWidth);
    // The preference is shared by the whole process, so the override is taken back for the tests
    // that follow. Only EXPECTs stand between setting and clearing it, since a failed ASSERT would
    // return early and leave it on.
    MotionPreference::shared().setOverride(std::nullopt);
}

// A three-way merge with its sides set by hand. The base is One, Two, Three; the editor changes
// the second line and the server adds a fourth. The changes touch different lines, so both must be
// in the result.
TEST_F(MacDocumentDetailViewTest, AServerTextMergesIntoTheEditsAndTheMergeIsWhatSaves)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    // Puts a known text in place of the seeded one and waits until it is the base, so that the
    // merge below starts from three lines the test controls.
    serverWrites("asset-demo-brief", QStringLiteral("One\nTwo\nThree"));
    ASSERT_TRUE(waitUntil([&] { return tab().text().base == QStringLiteral("One\nTwo\nThree"); }, syncWait));
    view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
    typeInto(*view.editor(), QStringLiteral("One\nTwo, edited\nThree"));
    tab().autosave().cancelDebounce(); // still typing when the server's text comes

    serverWrites("asset-demo-brief", QStringLiteral("One\nTwo\nThree\nFour"));
    const QString merged = QStringLiteral("One\nTwo, edited\nThree\nFour");
    ASSERT_TRUE(waitUntil([&] { return tab().text().local == merged; }, syncWait));
    // The tab's state and the editor are checked apart: a merge that reached only the state would
    // leave old text on screen, and the next keystroke would bring it back.
    EXPECT_EQ(view.editor()->markdownText(), merged);
    ASSERT_TRUE(tab().autosave().pendingSave());
    EXPECT_EQ(tab().autosave().pendingSave()->content, merged) << "the merge replaces the older waiting text";
}

// Each case types the same text over the same base, drops the screen with the text unsent, changes
// the server's copy, and opens the document again. What differs is only how far the server has
// moved in the meantime.
TEST_F(MacDocumentDetailViewTest, TextTypedBeforeACrashIsShownAndSavedAfterTheRestart)
{
    // One state of the server at the restart, with the text that must then be on screen and
    // whether a further save has to go out to the server.
    struct Case {
        const char* name;
        // The document's text on the server when the program starts again.
        const char* serverAtRestart;
        // Also the text everything has to settle on: the row's content and the merge base are both
        // compared with it at the end of the case.
        const char* shown;
        bool saved;
    };
    const QString base = QStringLiteral("One\nTwo\nThree");
    const QString typed = QStringLiteral("One\nTwo, edited\nThree");
    // With One, Two, Three as base and the second line edited, a server that added Four gives all
    // four lines. A server that changed the second line too loses that line to the typed one. A
    // server that already has the typed text needs no new save.
    const std::vector<Case> cases{
        {"unchanged", "One\nTwo\nThree", "One\nTwo, edited\nThree", true},
        {"changed elsewhere, merged", "One\nTwo\nThree\nFour", "One\nTwo, edited\nThree\nFour", true},
        {"changed elsewhere on the same line, kept", "One\nTwo, elsewhere\nThree", "One\nTwo, edited\nThree", true},
        {"already saved", "One\nTwo, edited\nThree", "One\nTwo, edited\nThree", false},
    };
    const QString key = DraftJournal::documentKey(QStringLiteral("asset-demo-brief"));
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        {
            // The inner block ends the life of this reference together with the screen it points
            // into; the reopened screen gets a reference of its own further down.
            MacDocumentDetailView& view = open("asset-demo-brief");
            ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
            // Each round writes the base anew, because the round before it left its own merged
            // text on the same document.
            serverWrites("asset-demo-brief", base);
            ASSERT_TRUE(waitUntil([&] { return tab().text().base == base; }, syncWait));
            // The save never gets through: the program is killed before the text reaches the server.
            tab().autosave().setRetryDelays({});
            // The replacement answers false without touching the server, so the typed text has to
            // survive in the journal on disk.
            tab().autosave().configure([](QString, QString) -> QCoro::Task<bool> { co_return false; });
            view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
            typeInto(*view.editor(), typed);
            tab().autosave().cancelDebounce();
            // The journal's writes can still be under way when typing returns, so the folder is
            // read only once it has gone idle.
            ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }, syncWait));
            // Read through a second journal over the same folder, as a restarted program would,
            // not from the memory of the first one. The draft keeps its base beside the text:
            // without the base, a restart could not tell which side had changed a line.
            EXPECT_EQ(test::RestartedJournal(database->drafts()->folder()).read(key), (DraftJournal::Draft{typed, base}))
                << "on disk";
            // Both go, the screen first, so that what the next open() shows cannot come from tab
            // state still held in memory.
            screen.reset();
            session.reset();
        }

        // The restart: a new screen for the document on the same account.
        const std::size_t savesBefore = savedContents("asset-demo-brief").size();
        // Written after the screen is gone and before the next one opens, so it counts as a change
        // made while the program was not running.
        serverWrites("asset-demo-brief", QString::fromLatin1(each.serverAtRestart));
        MacDocumentDetailView& view = open("asset-demo-brief");
        const QString shown = QString::fromLatin1(each.shown);
        ASSERT_TRUE(waitUntil([&] { return tab().text().local == shown; }, syncWait));
        // Nobody has clicked the edit button on this screen: the recovered draft alone has to
        // bring the editor up.
        EXPECT_TRUE(tab().isEditing());
        EXPECT_EQ(view.editor()->markdownText(), shown);
        // Settled takes all three together: the journal entry is gone, the row holds the text, and
        // the base equals it. An entry left behind would be recovered again at the next opening,
        // and an old base would make the next merge see edits that are already saved.
        ASSERT_TRUE(waitUntil([&] {
            return !database->drafts()->read(key) && tab().asset()->content == shown && tab().text().base == shown;
        }, syncWait)) << "saved and settled";
        if (each.saved) {
            const std::vector<std::string> saves = savedContents("asset-demo-brief");
            // Earlier rounds saved to the same document, so a new save shows as a higher count,
            // not as a list that is no longer empty.
            ASSERT_GT(saves.size(), savesBefore);
            EXPECT_EQ(QString::fromStdString(json::Json::parse(saves.back())["content"].get<std::string>()), shown);
        }
        screen.reset();
        session.reset();
    }
}

// An email draft's subject typed before a crash brings the draft back in its editing layout,
// with the subject as typed, and saves it.
TEST_F(MacDocumentDetailViewTest, HeadersTypedBeforeACrashOpenTheDraftForEditingAndAreSaved)
{
    // The dash lies outside ASCII, so the subject also has to come through the journal file and
    // the request's JSON with its encoding intact.
    const QString typed = QStringLiteral("Budget review \u2013 and hiring");
    {
        MacDocumentDetailView& view = open("asset-demo-email");
        ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
        view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
        auto* subject = view.findChild<QLineEdit*>(QStringLiteral("email-header-subject"));
        ASSERT_TRUE(subject);
        // Return is not pressed, so nothing asks for the save at once; the subject only has to
        // reach the journal.
        subject->setText(typed);
        ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }, syncWait));
        screen.reset();
        session.reset();
    }
    // Makes the later wait mean something: since no save has gone out so far, the one found below
    // must come from the reopened screen.
    ASSERT_TRUE(savedContents("asset-demo-email").empty()) << "killed inside the pause";

    MacDocumentDetailView& view = open("asset-demo-email");
    // The editing state is part of the wait, and no button is clicked: the recovered headers
    // switch the layout by themselves.
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && tab().isEditing(); }, syncWait));
    auto* subject = view.findChild<QLineEdit*>(QStringLiteral("email-header-subject"));
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->text(), typed);
    ASSERT_TRUE(waitUntil([&] { return !savedContents("asset-demo-email").empty(); }, syncWait));
    const json::Json sent = json::Json::parse(savedContents("asset-demo-email").back());
    // Parsed values are compared, so a dash sent as raw UTF-8 equals one sent as an escape. The
    // whole object has to match, which also shows that the subject is the only thing sent.
    EXPECT_EQ(sent, json::Json::parse(R"({"emailHeaders":{"subject":"Budget review \u2013 and hiring"}})"));
    // Headers have a journal key of their own, apart from the document's text. The entry has to go
    // once the save is through, or the next opening would bring this subject back over newer ones.
    ASSERT_TRUE(waitUntil([&] {
        return !database->drafts()->read(DraftJournal::emailHeadersKey(QStringLiteral("asset-demo-email")));
    }, syncWait));
}

TEST_F(MacDocumentDetailViewTest, EditingKeepsUnsavedTextAndLeavingSavesIt)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    auto* toggle = view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"));
    toggle->click();
    ASSERT_TRUE(waitUntil([&] { return !view.editor()->markdownText().isEmpty(); }, syncWait));
    const QString edited = view.editor()->markdownText() + QStringLiteral("\nA closing line");
    typeInto(*view.editor(), edited);
    // Two clicks lead out to the reader and back. The editor must be filled again from the tab's
    // local text, not from the row, which may not have the closing line yet.
    toggle->click();
    toggle->click();
    EXPECT_EQ(tab().text().local, edited) << "returning to the editor keeps the unsaved text";

    // Nothing waits any more, yet leaving saves the edits.
    tab().autosave().cancelAll();
    ASSERT_FALSE(tab().autosave().pendingSave());
    // With the waiting save cancelled, hiding the screen has to find the unsaved edits by itself,
    // from the tab's text. The screen is only hidden here and lives on while the save is sent.
    screen->hide();
    ASSERT_TRUE(waitUntil([&] { return !savedContents("asset-demo-brief").empty(); }, syncWait));
    EXPECT_EQ(QString::fromStdString(json::Json::parse(savedContents("asset-demo-brief").back())["content"].get<std::string>()),
              edited);
}

// Walks the email draft from reading to editing, through a refused and then an accepted header
// save, and on to Gmail, where the chosen account's saved copy has to come back on the document's
// row.
TEST_F(MacDocumentDetailViewTest, AnEmailDraftShowsAndSavesItsHeaders)
{
    MacDocumentDetailView& view = open("asset-demo-email");
    ASSERT_TRUE(waitUntil([&] { return view.emailHeaders() != nullptr && !tab().isLoading(); }, syncWait));
    MacEmailHeadersView& headers = *view.emailHeaders();
    EXPECT_FALSE(headers.isEditable());
    // While editing a line parts the headers from the formatting row.
    auto* headersLine = view.findChild<QWidget*>(QStringLiteral("document-headers-divider"));
    ASSERT_TRUE(headersLine);
    // While reading, the title's own divider is enough, so this line has to stay hidden until the
    // editor's formatting row appears.
    EXPECT_FALSE(headersLine->isVisible());
    view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
    ASSERT_TRUE(headers.isEditable());
    EXPECT_TRUE(headersLine->isVisible());
    EXPECT_EQ(headersLine->palette().color(QPalette::Window), Palette::border());
    auto* subject = headers.findChild<QLineEdit*>(QStringLiteral("email-header-subject"));
    // A reply that says the change was not applied is a failed save, not a saved one.
    server->failNext("PUT", "/api/private/mobile/assets/asset-demo-email", {.status = 200, .body = R"({"success":false})"});
    subject->setText(QStringLiteral("Not applied"));
    emit subject->returnPressed();
    ASSERT_TRUE(waitUntil([&] { return headers.status() == MacEmailHeadersView::Status::failed; }, syncWait));
    subject->setText(QStringLiteral("Budget review, Friday"));
    emit subject->returnPressed();
    // sent() is what the headers view takes as stored. It has to follow the accepted subject,
    // since the refused one must not count as sent.
    ASSERT_TRUE(waitUntil([&] { return headers.sent().subject == subject->text(); }, syncWait));
    const auto puts = savedContents("asset-demo-email");
    ASSERT_FALSE(puts.empty());
    // Compared as an exact string: only the changed field travels, so the other headers cannot be
    // overwritten by this save.
    EXPECT_EQ(puts.back(), R"({"emailHeaders":{"subject":"Budget review, Friday"}})");
    screenshots(QStringLiteral("document-email-draft"));

    // The first save asks which account; the chosen one saves the draft and opens it in Gmail.
    test::OpenedLinks links;
    // Links go to the local recorder instead of a browser, for both schemes, because the test does
    // not settle which of the two the draft's address uses.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &links, "open");
    ASSERT_TRUE(view.findChild<QPushButton*>(QStringLiteral("open-in-gmail"))->isEnabled()) << "the draft has text to mail";
    view.findChild<QPushButton*>(QStringLiteral("open-in-gmail"))->click();
    QMessageBox* accounts = nullptr;
    // The lambda stores the box as well as looking for it, so the pointer is set once the wait
    // succeeds. The box is not there right after the click, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return (accounts = view.findChild<QMessageBox*>(QStringLiteral("document-gmail-accounts"))); }, syncWait));
    const auto choices = accounts->buttons();
    ASSERT_GE(choices.size(), 2);
    QAbstractButton* first = nullptr;
    // The account is picked by its button's role and not by position, as the box holds other
    // buttons too. The check on first keeps a later account from replacing the first.
    for (QAbstractButton* button : choices)
        if (accounts->buttonRole(button) == QMessageBox::AcceptRole && !first)
            first = button;
    ASSERT_NE(first, nullptr);
    first->click();
    ASSERT_TRUE(waitUntil([&] { return !links.urls.empty(); }, syncWait));
    EXPECT_TRUE(links.urls.front().scheme().startsWith(QStringLiteral("http")));
    // The saved copy comes back on the document's row: the button now opens it in Gmail.
    ASSERT_TRUE(waitUntil([&] { return tab().asset()->data && tab().asset()->data->gmailDraft; }, syncWait));
    EXPECT_EQ(tab().asset()->data->gmailDraft->draftId, "draft-asset-demo-email");
    // The address on the row and the one just opened must be the same, so a later click leads to
    // this draft and not to a new one.
    EXPECT_EQ(tab().asset()->data->gmailDraft->url, links.urls.front().toString());
    EXPECT_EQ(view.findChild<QPushButton*>(QStringLiteral("open-in-gmail"))->text(), "Open in Gmail");
    EXPECT_EQ(view.findChild<QPushButton*>(QStringLiteral("open-in-gmail"))->toolTip(), "Open this draft in Gmail");
    // Handlers are registered for the whole process and point at the local recorder, so they are
    // removed while it still exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// Gives null while there is no notice or no such button, so it can serve as a wait condition. It
// looks the button up afresh at each call, because the notice changes with the state of the run.
QPushButton* noticeButton(const MacDocumentDetailView& view, const char* name)
{
    return view.notice() ? view.notice()->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

// Two screens in turn: the first stops a run and asks for the text again, the second opens the new
// draft that this makes. The server writes only when told to, so the states in between can be
// checked without racing it.
TEST_F(MacDocumentDetailViewTest, AWritingDraftStopsAndIsWrittenAgainStepByStep)
{
    MacDocumentDetailView& writing = open("asset-seed-0010");
    ASSERT_TRUE(waitUntil([&] { return noticeButton(writing, "draft-notice-stop") != nullptr; }, syncWait));
    EXPECT_EQ(writing.notice()->text(), QStringLiteral("Being written…"));
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    screenshots(QStringLiteral("document-writing"));
    // Taken before the stop, to show that stopping leaves the text already written as it was.
    const QString keptText = tab().asset()->content.value_or(QString());
    noticeButton(writing, "draft-notice-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return writing.follower()->draftRun().kind == DraftRun::Kind::stopped; }, syncWait));
    EXPECT_EQ(writing.notice()->text(), QStringLiteral("Stopped. What was written so far is kept."));
    EXPECT_EQ(tab().asset()->content.value_or(QString()), keptText);

    ASSERT_TRUE(waitUntil([&] { return noticeButton(writing, "draft-notice-write-again") != nullptr; }, syncWait));
    const qsizetype tabsBefore = appState.tabs().size();
    noticeButton(writing, "draft-notice-write-again")->click();
    ASSERT_TRUE(waitUntil([&] { return appState.tabs().size() > tabsBefore; }, syncWait));
    const MacTab opened = appState.tabs().back();
    EXPECT_EQ(opened.section, MacSection::write);
    ASSERT_TRUE(opened.itemId);
    // The id must be in lower case already. It is compared as a string with the one in the request
    // below, and such a comparison tells upper from lower case.
    EXPECT_EQ(*opened.itemId, opened.itemId->toLower());
    const auto generated = server->requests("POST", "/api/private/mobile/assets/generate");
    // Exactly one request: a single click must not start two drafts.
    ASSERT_EQ(generated.size(), 1u);
    const json::Json request = json::Json::parse(generated.front().body);
    EXPECT_EQ(request["taskId"], "task-demo-1");
    EXPECT_EQ(request["actionId"], "act-demo-summary");
    // The tab and the request name the same new document, so the tab already points at the right
    // row before any text for it arrives.
    EXPECT_EQ(QString::fromStdString(request["assetId"].get<std::string>()), *opened.itemId);

    // The new draft opens while it is written: its text grows with each step, then the notice goes.
    const std::string newId = opened.itemId->toStdString();
    // From here on tab() speaks of the new document, so the checks below no longer concern the
    // stopped one.
    MacDocumentDetailView& rewritten = open(newId.c_str());
    ASSERT_TRUE(waitUntil([&] { return rewritten.follower()->draftRun().kind == DraftRun::Kind::writing; }, syncWait));
    // One step only: the run has to show some text and still count as writing. With the run
    // finished at once, the growing text could not be told from one that arrives whole.
    server->advanceGenerations();
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().asset()->content.value_or(QString()).isEmpty(); }, syncWait));
    const QString firstStep = tab().asset()->content.value_or(QString());
    EXPECT_EQ(rewritten.follower()->draftRun().kind, DraftRun::Kind::writing);
    server->finishGenerations();
    // The run's end and the whole text can reach the screen one after the other.
    ASSERT_TRUE(waitUntil([&] {
        return rewritten.follower()->draftRun().kind == DraftRun::Kind::idle
            && tab().asset()->content.value_or(QString()).size() > firstStep.size();
    }, syncWait));
    // Later steps add to the end: the first step's text must still be the beginning of the whole,
    // not be replaced by it.
    EXPECT_TRUE(tab().asset()->content.value_or(QString()).startsWith(firstStep));
    // Either form will do, a notice taken down or one that is merely hidden.
    EXPECT_TRUE(rewritten.notice() == nullptr || !rewritten.notice()->isVisible());
}

// Separates a refusal from a broken stream. An error event means no draft was started, so an alert
// shows and no tab opens. A stream that ends early or carries an overlong line says nothing about
// the draft, so it is opened and followed from its row.
TEST_F(MacDocumentDetailViewTest, WritingAgainMeetsTheGenerationStreamsFaults)
{
    using Kind = devserver::GenerationFault::Kind;
    struct Case {
        Kind kind;
        bool opensTheDraft;
    };
    const Case cases[] = {{Kind::errorEvent, false}, {Kind::endBeforeStarted, true}, {Kind::longLine, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Opened again in each round, as a round that follows a new draft leaves the fixture on
        // that other document.
        MacDocumentDetailView& stopped = open("asset-seed-0011");
        ASSERT_TRUE(waitUntil([&] { return noticeButton(stopped, "draft-notice-write-again") != nullptr; }, syncWait));
        // Has to come before the click, so that the fault is in place when the request arrives.
        // The message shows only in the error case; the other faults carry it too, but nothing
        // there displays it.
        server->scriptGeneration({c.kind, "The writer is busy.", "BUSY"});
        // Counted in each round, since tabs opened by earlier rounds stay open.
        const qsizetype tabsBefore = appState.tabs().size();
        noticeButton(stopped, "draft-notice-write-again")->click();
        if (c.opensTheDraft) {
            // The stream broke off before it acknowledged the draft, which is written all the same.
            ASSERT_TRUE(waitUntil([&] { return appState.tabs().size() > tabsBefore; }, syncWait));
            const std::string id = appState.tabs().back().itemId->toStdString();
            MacDocumentDetailView& opened = open(id.c_str());
            server->finishGenerations();
            ASSERT_TRUE(waitUntil([&] {
                return tab().asset() && !tab().asset()->content.value_or(QString()).isEmpty()
                    && opened.follower()->draftRun().kind == DraftRun::Kind::idle;
            }, syncWait));
        } else {
            QMessageBox* alert = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (alert = stopped.findChild<QMessageBox*>(QStringLiteral("document-draft-error"))); }, syncWait));
            // The title shows inside the box: a desktop may draw no window title.
            EXPECT_EQ(alert->text(), QStringLiteral("Something went wrong"));
            EXPECT_EQ(alert->informativeText(), QStringLiteral("The writer is busy."));
            EXPECT_EQ(appState.tabs().size(), tabsBefore);
        }
    }
}

// The same merge as with a server text, but with real key presses at a caret inside the document,
// and a change that comes in through the server's own document. The edits lie on the first and
// third lines, so both must stay.
TEST_F(MacDocumentDetailViewTest, AnotherWritersChangeMergesIntoTheOpenEditor)
{
    MacDocumentDetailView& view = open("asset-demo-notes");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    ASSERT_TRUE(server->writeDocumentContent("asset-demo-notes", "Boxes by Friday\nKeys to reception\nDesks labelled"));
    ASSERT_TRUE(waitUntil([&] { return tab().text().base == QStringLiteral("Boxes by Friday\nKeys to reception\nDesks labelled"); }, syncWait));
    view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
    QTextCursor cursor(view.editor()->document());
    // A new cursor stands at the start of the document, so the end of its block is the end of the
    // first line, right after Friday.
    cursor.movePosition(QTextCursor::EndOfBlock);
    // The cursor is a separate object: moving it does not move the editor's caret until it is
    // handed back.
    view.editor()->setTextCursor(cursor);
    QTest::keyClicks(view.editor(), QStringLiteral(" and tape"));
    tab().autosave().cancelDebounce(); // still typing when the other writer's change comes
    EXPECT_EQ(view.editor()->markdownText(), QStringLiteral("Boxes by Friday and tape\nKeys to reception\nDesks labelled"));

    ASSERT_TRUE(server->writeDocumentContent("asset-demo-notes", "Boxes by Friday\nKeys to reception\nDesks labelled by team"));
    const QString merged = QStringLiteral("Boxes by Friday and tape\nKeys to reception\nDesks labelled by team");
    ASSERT_TRUE(waitUntil([&] { return view.editor()->markdownText() == merged; }, syncWait));
    EXPECT_EQ(tab().text().local, merged);
    // The typing pause was cancelled above, so this save has to be set off by the merge itself.
    ASSERT_TRUE(waitUntil([&] { return !savedContents("asset-demo-notes").empty(); }, syncWait));
    EXPECT_EQ(QString::fromStdString(json::Json::parse(savedContents("asset-demo-notes").back())["content"].get<std::string>()),
        merged) << "the merge is what saves, over the other writer's text";
}

TEST_F(MacDocumentDetailViewTest, ASentDraftShowsWhatWentOut)
{
    MacDocumentDetailView& view = open("asset-demo-email");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    EXPECT_EQ(view.sentHeader(), nullptr);
    // The outcome arrives as a change to the synced row while the document is open, with the data
    // column as JSON text, so the header has to appear without reopening.
    log().update(user, "Asset",
                 {{"id", "asset-demo-email"},
                  {"data", R"({"draftOutcome":{"state":"sent","sent":{"sentAt":"2026-01-05T09:30:00Z",)"
                           R"("editedInGmail":true,"body":"Hi Dana, Thursday at ten works. Numbers attached."}}})"}});
    ASSERT_TRUE(waitUntil([&] { return view.sentHeader() != nullptr; }, syncWait));
    EXPECT_EQ(view.notice(), nullptr) << "the sent header is the one notice";
    EXPECT_EQ(view.findChild<QPushButton*>(QStringLiteral("open-in-gmail"))->text(), "Open in Gmail");
    view.sentHeader()->findChild<QPushButton*>(QStringLiteral("draft-sent-toggle"))->click();
    ASSERT_TRUE(waitUntil([&] { return !view.sentHeader()->isFolding(); }, syncWait)) << "the pictures show it unfolded";
    screenshots(QStringLiteral("document-sent"));
}

// The entries as the menu lists them: a submenu by its title, a separator as "-".
QStringList menuEntries(MacDocumentDetailView& view)
{
    // A fresh menu for each call, so the list shows the document's state at that moment. Only the
    // texts are returned, because the menu ends with this function.
    QMenu menu;
    view.moreMenu()->fill(menu);
    QStringList entries;
    for (QAction* action : menu.actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// Finds the first entry with exactly this text, or null. The action belongs to the menu, so the
// result must not be used after the menu is gone.
QAction* menuEntry(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Takes one document through its menu in order: each step relies on the one before, so the trash
// question already names the new title.
TEST_F(MacDocumentDetailViewTest, TheMenuRenamesFavouritesCopiesAndTrashesLocalRowFirst)
{
    const QString tabId = appState.openTab(MacSection::write, QStringLiteral("asset-demo-brief"),
                                           QStringLiteral("Quarterly budget brief"), MacViewHint::default_);
    MacDocumentDetailView& view = open("asset-demo-brief", tabId);
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    reopenWithDraftRow();
    // The order and the separators are part of the check. The document starts as a favourite,
    // which is why the entry reads Unfavorite.
    EXPECT_EQ(menuEntries(view), (QStringList{"Open thread", "Open plan", "-", "Rewrite as", "-", "Archive draft", "-",
                                              "Rename...", "Unfavorite", "Copy Content", "Copy Link", "-", "Move to Trash"}));

    // Rename: spaces around the title go, the tab and the row take it, then the backend.
    QMenu menu;
    // Filled once and used for all the steps below, so its labels stay as they were at this point,
    // even after the rename and the change of favourite.
    view.moreMenu()->fill(menu);
    menuEntry(menu, "Rename...")->trigger();
    ASSERT_TRUE(view.moreMenu()->isRenaming());
    MacRenameDialog* dialog = view.moreMenu()->renameDialog().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), "Quarterly budget brief");
    dialog->field()->setText(QStringLiteral("  Budget brief, final \n"));
    // QLineEdit::setText does not emit textEdited, which Qt keeps for changes made by the user, so
    // the signal is raised by hand.
    emit dialog->field()->textEdited(dialog->field()->text());
    dialog->findChild<QPushButton*>(QStringLiteral("rename-dialog-rename"))->click();
    EXPECT_FALSE(view.moreMenu()->isRenaming());
    ASSERT_TRUE(waitUntil([&] { return !server->requests("PUT", "/api/private/mobile/assets/asset-demo-brief").empty(); },
                          syncWait));
    // The leading spaces, the trailing space and the line break are gone from the title, and no
    // other field is sent with it.
    EXPECT_EQ(server->requests("PUT", "/api/private/mobile/assets/asset-demo-brief").back().body,
              R"({"title":"Budget brief, final"})");
    EXPECT_EQ(appState.tabs()[appState.tabIndex(tabId)].title, "Budget brief, final");
    ASSERT_TRUE(waitUntil([&] { return tab().asset()->title == QStringLiteral("Budget brief, final"); }, syncWait));
    EXPECT_EQ(view.titleRow()->title().title(), "Budget brief, final");
    // The server records the request before its answer has been dealt with here, so the end of the
    // saving state needs a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return !view.titleActions()->isSaving(); }, syncWait));

    // Favourite: the mark goes at once from the local row; the backend is told after.
    menuEntry(menu, "Unfavorite")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !tab().asset()->isFavorite; }, syncWait));
    ASSERT_TRUE(waitUntil([&] { return !server->requests("PUT", "/api/private/mobile/assets/asset-demo-brief/favorite").empty(); },
                          syncWait));
    EXPECT_EQ(server->requests("PUT", "/api/private/mobile/assets/asset-demo-brief/favorite").back().body,
              R"({"isFavorite":false})");

    menuEntry(menu, "Copy Content")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tab().asset()->content.value_or(QString()));
    menuEntry(menu, "Copy Link")->trigger();
    // Only the path is compared, as the address in front of it depends on the server in use.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("/app/documents/asset-demo-brief")));

    menuEntry(menu, "Move to Trash")->trigger();
    // Looked up right after the trigger: the question must open without blocking, or trigger()
    // would not return and nothing could press its button.
    auto* confirm = view.findChild<QMessageBox*>(QStringLiteral("document-trash-confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Move to Trash?");
    EXPECT_EQ(confirm->informativeText(), "Budget brief, final will be moved to the trash.");
    // The label goes by the object name that Qt gives it inside the message box. As plain text, a
    // title that contains markup shows its characters instead of being rendered.
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat(), Qt::PlainText)
        << "a title is outside text";
    confirm->findChild<QPushButton*>(QStringLiteral("document-trash"))->click();
    // tabIndex gives a negative number for a tab that no longer exists.
    ASSERT_TRUE(waitUntil([&] { return appState.tabIndex(tabId) < 0; }, syncWait)) << "the trashed document's tab closes";
    EXPECT_EQ(server->requests("DELETE", "/api/private/mobile/assets/asset-demo-brief").size(), 1u);
}

// "Open plan" points the document's own tab at the task, and the window drops the document screen at
// once: not from inside the menu's action, whose menu and button belong to that screen.
TEST_F(MacDocumentDetailViewTest, OpenPlanShowsTheTaskInTheDocumentsTabAndDropsTheScreen)
{
    const QString tabId = appState.openTab(MacSection::write, QStringLiteral("asset-demo-brief"),
                                           QStringLiteral("Quarterly budget brief"), MacViewHint::default_);
    // The screen works on the session that the app state keeps for this tab, not on one of the
    // fixture's own, so a change of section reaches the same object that the last check reads.
    MacDocumentDetailView& view = open("asset-demo-brief", tabId, appState.tabSession(tabId));
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    reopenWithDraftRow();
    // Plays the part of the window: once the tab shows another section, the screen is destroyed
    // inside the signal. The signal can come again after that, so screen is tested first.
    QObject::connect(&appState, &AppState::tabsChanged, &appState, [this, tabId] {
        if (screen && appState.tabs()[appState.tabIndex(tabId)].section != MacSection::write)
            screen.reset();
    });

    auto* menu = view.findChild<QMenu*>(QStringLiteral("document-menu"));
    ASSERT_NE(menu, nullptr);
    // Fills the screen's own menu, as opening it would. A separate menu would not do here: the
    // point is that the action belongs to the screen about to be destroyed.
    emit menu->aboutToShow();
    QAction* openPlan = menuEntry(*menu, "Open plan");
    ASSERT_NE(openPlan, nullptr);
    openPlan->trigger();
    // If the action changed the tab within trigger(), the slot above would delete the menu while
    // its action is still running. The change must therefore wait for a later turn of the event
    // loop.
    EXPECT_NE(screen, nullptr) << "the screen outlives its menu's action";

    ASSERT_TRUE(waitUntil([&] { return screen == nullptr; }, syncWait));
    const MacTab shown = appState.tabs()[appState.tabIndex(tabId)];
    EXPECT_EQ(shown.section, MacSection::tasks);
    EXPECT_EQ(shown.itemId, QStringLiteral("task-demo-1"));
    EXPECT_EQ(shown.viewHint, MacViewHint::plan);
    // The stopped observation and the sync's catch-up end after the screen is gone.
    for (int turn = 0; turn < 20; ++turn)
        QTest::qWait(10);
    // By now the loop has run for about 200 ms (20 times 10), so late callbacks have had their
    // chance to touch the destroyed screen. The session outlives it and has moved to the tasks
    // section.
    EXPECT_EQ(appState.tabSession(tabId)->section(), MacSection::tasks);
}

TEST_F(MacDocumentDetailViewTest, ASentDraftsMenuOffersNoGmailUpdateNorArchive)
{
    MacDocumentDetailView& view = open("asset-demo-email");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    reopenWithDraftRow();
    // The row carries both a Gmail draft and a sent outcome. The outcome has to win: a draft that
    // went out can no longer be updated or archived.
    log().update(user, "Asset",
                 {{"id", "asset-demo-email"},
                  {"data", R"({"gmailDraft":{"draftId":"d1"},"draftOutcome":{"state":"sent"}})"}});
    ASSERT_TRUE(waitUntil([&] { return view.sentHeader() != nullptr; }, syncWait));
    const QStringList entries = menuEntries(view);
    EXPECT_FALSE(entries.contains("Update Gmail draft"));
    EXPECT_FALSE(entries.contains("Archive draft"));
    EXPECT_FALSE(entries.contains("Move back to drafts"));
    EXPECT_FALSE(entries.contains("Rewrite as")) << "an email is not rewritten";
}

TEST_F(MacDocumentDetailViewTest, ReadingRulesTheTitleOffWithinTheMarginsAndEditingAcrossThePage)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    // Lets the layout settle before positions and widths are read.
    QApplication::processEvents();
    auto* reading = view.findChild<QWidget*>(QStringLiteral("document-reading-divider"));
    auto* editing = view.findChild<QWidget*>(QStringLiteral("document-editing-divider"));
    auto* titleArea = view.findChild<QWidget*>(QStringLiteral("document-title-area"));
    // One mode of the screen: the divider that shows, the one that must not, its colour, its
    // distance from both edges, and the title area's bottom margin.
    struct Case {
        bool editing;
        QWidget* line;
        QWidget* hidden;
        // A function, not a colour, so the palette is asked at the moment of the check.
        QColor (*colour)();
        int inset;
        int below;
    };
    // Reading insets its line by 24 on each side, so it is 48 narrower than the view, with no
    // margin under the title. Editing runs its line from edge to edge and puts 24 under the title
    // instead.
    for (const Case& c : {Case{false, reading, editing, &Palette::separator, 24, 0},
                          Case{true, editing, reading, &Palette::border, 0, 24}}) {
        view.setEditing(c.editing);
        QApplication::processEvents();
        SCOPED_TRACE(c.editing ? "editing" : "reading");
        ASSERT_TRUE(c.line->isVisible());
        EXPECT_FALSE(c.hidden->isVisible());
        EXPECT_EQ(c.line->palette().color(QPalette::Window), c.colour());
        // Mapped to the view, because a widget's own position is relative to its parent, which
        // need not be the view.
        const QPoint start = c.line->mapTo(&view, QPoint(0, 0));
        EXPECT_EQ(start.x(), c.inset);
        EXPECT_EQ(c.line->width(), view.width() - 2 * c.inset);
        EXPECT_EQ(titleArea->layout()->contentsMargins(), QMargins(24, 24, 24, c.below));
    }
}

TEST_F(MacDocumentDetailViewTest, APacketBackedDesignLeavesTheEditorWhereADesignReaderIsAtHand)
{
    test::StepHostStub host;
    MacDocumentDetailView& view = open(devserver::packetlessDesignAssetId, QStringLiteral("T1"), nullptr, &host);
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    // Without a packet the design may be edited. This is checked first, so that leaving the editor
    // below can only follow from the packet's arrival.
    view.setEditing(true);
    ASSERT_TRUE(tab().isEditing());
    log().update(user, "Asset", {{"id", devserver::packetlessDesignAssetId},
                                 {"packetSummary", R"({"name":"designs","state":"drafting","done":0,"total":2})"}});
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && tab().asset()->packetSummary.has_value(); }, syncWait));
    // Checked without a further wait: editing has to end along with the arrival of the row, not
    // some time after it.
    EXPECT_FALSE(tab().isEditing());
    QApplication::processEvents();
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->isVisible());
}

// The failed and the being-written states over a tab that holds no document.
TEST(MacDocumentScreenStatesTest, TheFailedAndWritingStatesWearTheirLooks)
{
    // Settings go into a temporary folder, so the test neither reads nor changes those of the user
    // running it.
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    auto session = std::make_shared<MacTabSession>(QStringLiteral("T1"), MacSection::write, QStringLiteral("a1"), true);
    MacDocumentDetailView view(defaults, QStringLiteral("a1"), QStringLiteral("T1"), session, true);
    view.resize(600, 400);
    view.show();
    DocumentTabState& tab = session->state<DocumentTabState>();
    AssetRecord writing;
    writing.id = QStringLiteral("a1");
    writing.assetType = QStringLiteral("brief");
    writing.processingStatus = QStringLiteral("processing");
    // The row is handed straight to the follower, with no database behind it. The follower then
    // knows of a draft in progress while the tab itself still has no document, which is the state
    // under test.
    view.follower()->applyAssetRow(writing);
    tab.setAsset(std::nullopt);
    tab.setIsLoading(true);
    QApplication::processEvents();
    auto* being = view.findChild<QLabel*>(QStringLiteral("document-being-written"));
    ASSERT_TRUE(being && being->isVisible());
    // Compared with what Fonts gives for 14, not with the bare number, since the helper decides
    // the actual point size.
    EXPECT_EQ(being->font().pointSizeF(), Fonts::system(14).pointSizeF());
    EXPECT_EQ(being->font().weight(), QFont::Medium);
    EXPECT_TRUE(being->parentWidget()->findChild<ProgressSpinner*>()) << "a progress indicator above the text";
    EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("document-stop"))->isVisible());

    // Loading has to end as well as the error being set, so that the tab is no longer in the state
    // checked above.
    tab.setIsLoading(false);
    tab.setError(QStringLiteral("The disk is full"));
    QApplication::processEvents();
    auto* message = view.findChild<QLabel*>(QStringLiteral("document-failed-message"));
    ASSERT_TRUE(message && message->isVisible());
    auto* retry = view.findChild<QPushButton*>(QStringLiteral("document-retry"));
    // The same widgets go through both appearances, so their colours have to follow a change while
    // they exist, not only be right when they are made.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        EXPECT_EQ(message->palette().color(QPalette::WindowText), Palette::mutedInk());
        EXPECT_EQ(being->palette().color(QPalette::WindowText), Palette::mutedInk());
        // name() gives the colour as a hash and six hex digits, so the style sheet has to spell
        // the accent in that form.
        EXPECT_TRUE(retry->styleSheet().contains(Palette::accent().name())) << "tinted with the accent";
    }
    // The appearance is shared by the whole process as well, so it is handed back for the tests
    // that follow.
    Appearance::shared().setOverride(std::nullopt);
}

// The first number is the room there is, the second the width asked for. In 600 a wish for 500 is
// cut to 280, which leaves 320 for the document. In 1200 a wish for 700 is cut to 600 and one for
// 100 is raised to 280. A wish for 410 in 1000 fits and passes unchanged.
TEST(MacDocumentChatWidthTest, ThePaneKeepsRoomForTheDocument)
{
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(600, 500), 280);
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(1200, 700), 600);
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(1200, 100), 280);
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(1000, 410), 410);
}

} // namespace
} // namespace keldra
