// The document screen over the stand-in's real asset shape and document routes: a seeded document
// opens from the local table, edits save after typing stops, a server text merges into the edits,
// and unsaved edits are saved on leaving.

#include "DocumentScreenFixture.h"
#include "documents/DocumentRowFollower.h"
#include "documents/MacWriterAutosaveController.h"
#include "documents/views/DocumentChatHandle.h"
#include "documents/views/DraftNoticeBar.h"
#include "email/views/MacEmailHeadersView.h"
#include "support/OpenedLinks.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace keldra {
namespace {

using MacDocumentDetailViewTest = DocumentScreenFixture;

TEST_F(MacDocumentDetailViewTest, ASeededDocumentOpensFromItsRowAndSavesWhatIsTyped)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    EXPECT_FALSE(tab().asset()->content.value_or(QString()).isEmpty());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("document-reader"))->isVisible());
    screenshots(QStringLiteral("document-reading"));

    view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
    ASSERT_TRUE(view.editor()->isVisible());
    EXPECT_EQ(view.editor()->markdownText(), tab().asset()->content.value_or(QString()));
    const QString typed = QStringLiteral("Opening line\n") + view.editor()->markdownText();
    typeInto(*view.editor(), typed);
    EXPECT_EQ(tab().autosave().pendingSave()->content, typed);
    screenshots(QStringLiteral("document-editing"));

    ASSERT_TRUE(waitUntil([&] { return !savedContents("asset-demo-brief").empty(); }, syncWait));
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
    emit handle->dragged(-50, true);
    emit handle->released();
    EXPECT_EQ(pane->width(), 410);
    EXPECT_EQ(view.savedChatWidth(), 410);
}

TEST_F(MacDocumentDetailViewTest, AServerTextMergesIntoTheEditsAndTheMergeIsWhatSaves)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    serverWrites("asset-demo-brief", QStringLiteral("One\nTwo\nThree"));
    ASSERT_TRUE(waitUntil([&] { return tab().text().base == QStringLiteral("One\nTwo\nThree"); }, syncWait));
    view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
    typeInto(*view.editor(), QStringLiteral("One\nTwo, edited\nThree"));

    serverWrites("asset-demo-brief", QStringLiteral("One\nTwo\nThree\nFour"));
    const QString merged = QStringLiteral("One\nTwo, edited\nThree\nFour");
    ASSERT_TRUE(waitUntil([&] { return tab().text().local == merged; }, syncWait));
    EXPECT_EQ(view.editor()->markdownText(), merged);
    ASSERT_TRUE(tab().autosave().pendingSave());
    EXPECT_EQ(tab().autosave().pendingSave()->content, merged) << "the merge replaces the older waiting text";
}

TEST_F(MacDocumentDetailViewTest, EditingKeepsUnsavedTextAndLeavingSavesIt)
{
    MacDocumentDetailView& view = open("asset-demo-brief");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    auto* toggle = view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"));
    toggle->click();
    const QString edited = view.editor()->markdownText() + QStringLiteral("\nA closing line");
    typeInto(*view.editor(), edited);
    toggle->click();
    toggle->click();
    EXPECT_EQ(tab().text().local, edited) << "returning to the editor keeps the unsaved text";

    // Nothing waits any more, yet leaving saves the edits.
    tab().autosave().cancelAll();
    ASSERT_FALSE(tab().autosave().pendingSave());
    screen->hide();
    ASSERT_TRUE(waitUntil([&] { return !savedContents("asset-demo-brief").empty(); }, syncWait));
    EXPECT_EQ(QString::fromStdString(json::Json::parse(savedContents("asset-demo-brief").back())["content"].get<std::string>()),
              edited);
}

TEST_F(MacDocumentDetailViewTest, AnEmailDraftShowsAndSavesItsHeaders)
{
    MacDocumentDetailView& view = open("asset-demo-email");
    ASSERT_TRUE(waitUntil([&] { return view.emailHeaders() != nullptr; }, syncWait));
    MacEmailHeadersView& headers = *view.emailHeaders();
    EXPECT_FALSE(headers.isEditable());
    view.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->click();
    ASSERT_TRUE(headers.isEditable());
    auto* subject = headers.findChild<QLineEdit*>(QStringLiteral("email-header-subject"));
    // A reply that says the change was not applied is a failed save, not a saved one.
    server->failNext("PUT", "/api/private/mobile/assets/asset-demo-email", {.status = 200, .body = R"({"success":false})"});
    subject->setText(QStringLiteral("Not applied"));
    emit subject->returnPressed();
    ASSERT_TRUE(waitUntil([&] { return headers.status() == MacEmailHeadersView::Status::failed; }, syncWait));
    subject->setText(QStringLiteral("Budget review, Friday"));
    emit subject->returnPressed();
    ASSERT_TRUE(waitUntil([&] { return headers.sent().subject == subject->text(); }, syncWait));
    const auto puts = savedContents("asset-demo-email");
    ASSERT_FALSE(puts.empty());
    EXPECT_EQ(puts.back(), R"({"emailHeaders":{"subject":"Budget review, Friday"}})");
    screenshots(QStringLiteral("document-email-draft"));

    // The first save asks which account; the chosen one saves the draft and opens it in Gmail.
    test::OpenedLinks links;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &links, "open");
    view.findChild<QPushButton*>(QStringLiteral("document-gmail"))->click();
    QMessageBox* accounts = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (accounts = view.findChild<QMessageBox*>(QStringLiteral("document-gmail-accounts"))); }, syncWait));
    const auto choices = accounts->buttons();
    ASSERT_GE(choices.size(), 2);
    QAbstractButton* first = nullptr;
    for (QAbstractButton* button : choices)
        if (accounts->buttonRole(button) == QMessageBox::AcceptRole && !first)
            first = button;
    ASSERT_NE(first, nullptr);
    first->click();
    ASSERT_TRUE(waitUntil([&] { return !links.urls.empty(); }, syncWait));
    EXPECT_TRUE(links.urls.front().scheme().startsWith(QStringLiteral("http")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

QPushButton* noticeButton(const MacDocumentDetailView& view, const char* name)
{
    return view.notice() ? view.notice()->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

TEST_F(MacDocumentDetailViewTest, AWritingDraftStopsAndAStoppedOneIsWrittenAgain)
{
    MacDocumentDetailView& writing = open("asset-seed-0010");
    ASSERT_TRUE(waitUntil([&] { return noticeButton(writing, "draft-notice-stop") != nullptr; }, syncWait));
    EXPECT_EQ(writing.notice()->text(), QStringLiteral("Being written…"));
    screenshots(QStringLiteral("document-writing"));
    noticeButton(writing, "draft-notice-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return writing.follower()->draftRun().kind == DraftRun::Kind::stopped; }, syncWait));
    EXPECT_EQ(writing.notice()->text(), QStringLiteral("Stopped. What was written so far is kept."));
    EXPECT_EQ(noticeButton(writing, "draft-notice-write-again"), nullptr) << "no task or action to write it under";

    MacDocumentDetailView& stopped = open("asset-seed-0011");
    ASSERT_TRUE(waitUntil([&] { return noticeButton(stopped, "draft-notice-write-again") != nullptr; }, syncWait));
    const qsizetype tabsBefore = appState.tabs().size();
    noticeButton(stopped, "draft-notice-write-again")->click();
    ASSERT_TRUE(waitUntil([&] { return appState.tabs().size() > tabsBefore; }, syncWait));
    const MacTab& opened = appState.tabs().back();
    EXPECT_EQ(opened.section, MacSection::write);
    ASSERT_TRUE(opened.itemId);
    EXPECT_EQ(*opened.itemId, opened.itemId->toLower());
    const auto generated = server->requests("POST", "/api/private/mobile/assets/generate");
    ASSERT_EQ(generated.size(), 1u);
    const json::Json request = json::Json::parse(generated.front().body);
    EXPECT_EQ(request["taskId"], "task-demo-1");
    EXPECT_EQ(request["actionId"], "act-demo-rewrite");
    EXPECT_EQ(QString::fromStdString(request["assetId"].get<std::string>()), *opened.itemId);
}

TEST(MacDocumentChatWidthTest, ThePaneKeepsRoomForTheDocument)
{
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(600, 500), 280);
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(1200, 700), 600);
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(1200, 100), 280);
    EXPECT_EQ(MacDocumentDetailView::chatPaneWidth(1000, 410), 410);
}

} // namespace
} // namespace keldra
