// An email document's Gmail copy against the stand-in's draft route: opening a stored copy without
// a request, the prompts of a refused save and their answers, the web message in place of a
// draft, connecting Gmail and the background save while draft sync is on.

#include "DocumentScreenFixture.h"
#include "api/models/AssetDataPayload.h"
#include "core/JsonCoder.h"
#include "documents/DocumentGmailDrafts.h"
#include "email/GmailDraftSaver.h"
#include "email/GmailDraftSyncSetting.h"
#include "devserver/DevServer.h"
#include "support/OpenedLinks.h"
#include "support/RecordingPasteboard.h"
#include "support/ScriptedReply.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Used both to count the saves the server received and to script the reply to the next one.
constexpr char draftPath[] = "/api/private/mobile/assets/asset-demo-email/gmail-draft";

// Tests the draft logic without the document screen: assets are put straight into a tab's state,
// and whatever would leave the app is recorded in the vectors and the pasteboard below.
class DocumentGmailDraftsTest : public DocumentScreenFixture {
protected:
    DocumentGmailDraftsTest() { showAsset(emailAsset()); }

    // Several values here come out changed in the web message: the padded subject is trimmed, the
    // semicolon between recipients becomes a comma, the bold marks vanish from the body, and the
    // sender without an at sign and the empty copy field give no parameter.
    static AssetDetailResponse emailAsset()
    {
        AssetDetailResponse asset;
        asset.id = QStringLiteral("asset-demo-email");
        asset.assetType = QStringLiteral("email");
        asset.title = QStringLiteral("Reply to Dana");
        asset.content = QStringLiteral("Hi Dana, **Thursday** works.");
        AssetDataPayload data;
        data.emailHeaders = AssetEmailHeaders{QStringLiteral(" Budget review "), QStringLiteral("me"),
                                              QStringLiteral("dana@example.com; lee@example.com"), QString(), std::nullopt};
        asset.data = data;
        return asset;
    }

    void showAsset(AssetDetailResponse asset)
    {
        // Loading ends before the asset is set, so anything that reacts to the asset already sees
        // a loaded tab.
        state().setIsLoading(false);
        state().setAsset(std::move(asset));
    }

    DocumentTabState& state() { return session_->state<DocumentTabState>(); }

    // Builds the object on first use and returns the same one afterwards, so a test can arrange
    // the state beforehand and later calls to showAsset still reach it.
    DocumentGmailDrafts& drafts()
    {
        if (!drafts_) {
            DocumentGmailDrafts::Environment environment;
            environment.client = client;
            environment.appState = &appState;
            // The connect page must carry this token in its query as access_token.
            environment.validToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("token-abc"); };
            environment.openURL = [this](const QUrl& url) {
                opened.push_back(url);
                return true;
            };
            // Kept apart from openURL, so that a test can tell the connect page from an opened
            // draft or message.
            environment.openConnect = [this](const QUrl& url) {
                connects.push_back(url);
                return true;
            };
            environment.pasteboard = &pasteboard;
            drafts_ = std::make_unique<DocumentGmailDrafts>(state(), std::move(environment));
        }
        return *drafts_;
    }

    std::vector<json::Json> saves() const
    {
        std::vector<json::Json> bodies;
        for (const auto& request : server->requests("POST", draftPath))
            bodies.push_back(json::Json::parse(request.body));
        return bodies;
    }

    // Applies to one request and must be called before the save it is meant for; later saves get
    // the server's ordinary answer.
    void refuseNext(int status, const char* body) { server->failNext("POST", draftPath, test::scriptedReply(status, body)); }

    // Declared before the drafts object that is built on its state, so it is destroyed after it.
    std::shared_ptr<MacTabSession> session_ = std::make_shared<MacTabSession>(QStringLiteral("T9"), MacSection::write,
                                                                               QStringLiteral("asset-demo-email"), true);
    std::unique_ptr<DocumentGmailDrafts> drafts_;
    std::vector<QUrl> opened;
    std::vector<QUrl> connects;
    test::RecordingPasteboard pasteboard;
};

TEST_F(DocumentGmailDraftsTest, AStoredCopyOpensWithoutARequestAndASentOneWithItsFragmentCut)
{
    AssetDetailResponse asset = emailAsset();
    AssetDraftOutcome sent;
    sent.state = QStringLiteral("sent");
    asset.data->draftOutcome = sent;
    showAsset(asset);
    drafts().openInGmail();
    // A sent document with no stored address has nothing to open, and it must not fall back to
    // saving a draft.
    EXPECT_TRUE(opened.empty()) << "sent, and no stored address";

    const QString stored = QStringLiteral("https://mail.google.com/mail/u/0/#drafts?compose=d1");
    asset.data->gmailDraft = AssetGmailDraft{QStringLiteral("d1"), false, stored, std::nullopt, std::nullopt};
    showAsset(asset);
    drafts().openInGmail();
    // With the outcome cleared the same address opens whole. While the document was sent, the part
    // after #drafts was cut, since ?compose=d1 points at a draft that is no longer one.
    asset.data->draftOutcome.reset();
    showAsset(asset);
    drafts().openInGmail();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(), "https://mail.google.com/mail/u/0/#drafts");
    EXPECT_EQ(opened[1].toString(), stored);
    EXPECT_TRUE(saves().empty());
}

TEST_F(DocumentGmailDraftsTest, OnlyAWebAddressFromTheBackendIsOpened)
{
    test::OpenedLinks links;
    const QString schemes[] = {QStringLiteral("file"), QStringLiteral("https")};
    // The object under test opens links through Qt's desktop services here, so both schemes are
    // caught; a file address that got through would show up in the list instead of being opened.
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &links, "open");
    AssetDetailResponse asset = emailAsset();
    asset.data->gmailDraft = AssetGmailDraft{QStringLiteral("d1"), false, QStringLiteral("file:///etc/passwd"),
                                             std::nullopt, std::nullopt};
    showAsset(asset);
    // No openURL is supplied, unlike in drafts(), so the default way of opening links is what
    // runs.
    DocumentGmailDrafts plain(state(), {client, &appState});
    plain.openInGmail();
    asset.data->gmailDraft->url = QStringLiteral("https://mail.google.com/mail/#drafts");
    showAsset(asset);
    plain.openInGmail();
    // The handlers are process-wide and point at a local object, so they are removed before the
    // fatal assertion below can leave the test early.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // Two addresses were tried and one came through. The refused file address did not lead to a
    // save either.
    ASSERT_EQ(links.urls.size(), 1u);
    EXPECT_EQ(links.urls.front().scheme(), "https");
    EXPECT_TRUE(saves().empty());
}

TEST_F(DocumentGmailDraftsTest, TwoQuickSavesSendOneRequestAndTheSavedDraftOpens)
{
    drafts().saveToGmail(QStringLiteral("google"), false, false);
    // Called before the event loop runs again, so the first save is still under way and this one
    // must be dropped.
    drafts().saveToGmail(QStringLiteral("google"), false, false);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }, syncWait));
    EXPECT_EQ(saves().size(), 1u);
    // The exact text fixes the order of the keys as well as their values. The provider is present
    // because the caller named one; a save without one leaves the key out.
    EXPECT_EQ(saves().front().dump(), R"({"providerId":"google","replaceSent":false,"overwrite":false})");
    EXPECT_EQ(opened.front().host(), "mail.google.com");
}

TEST_F(DocumentGmailDraftsTest, ADisabledSaveOpensANewWebMessageAndALongOneIsCopied)
{
    // This refusal is handled without asking: openInGmail finds no stored copy, tries to save, and
    // on the disabled code opens a web message filled from the document.
    refuseNext(403, R"({"code":"disabled"})");
    drafts().openInGmail();
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }, syncWait));
    EXPECT_FALSE(drafts().gmailSaver().prompt()) << "no alert for a disabled save";
    const QUrlQuery query(opened.front());
    EXPECT_EQ(opened.front().path(), "/mail/");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded), "dana@example.com,lee@example.com");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("su"), QUrl::FullyDecoded), "Budget review");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), "Hi Dana, Thursday works.");
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("cc")));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("authuser"))) << "a sender without an at sign";
    EXPECT_FALSE(drafts().gmailCopiedNotice());

    // While editing, the edited text is the body; too long for a link, it goes on the clipboard.
    AssetDetailResponse asset = emailAsset();
    showAsset(asset);
    // From here the body comes from the local edited text, not from the asset's content.
    state().setIsEditing(true);
    EditedText text = state().text();
    // At 7000 characters the body parameter is dropped from the link and the whole text is copied
    // instead, with a notice that tells the user so.
    text.local = QString(7000, u'x');
    state().setText(text);
    drafts().composeNewGmailMessage();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(QUrlQuery(opened.back()).hasQueryItem(QStringLiteral("body")));
    ASSERT_EQ(pasteboard.copies.size(), 1u);
    EXPECT_EQ(pasteboard.copies.front().plainText, text.local);
    EXPECT_TRUE(drafts().gmailCopiedNotice());
}

TEST_F(DocumentGmailDraftsTest, ConnectingGmailOpensTheGoogleConnectPageWithTheToken)
{
    drafts().connectGmail();
    ASSERT_TRUE(waitUntil([&] { return !connects.empty(); }, syncWait));
    const QUrl page = connects.front();
    EXPECT_EQ(page.path(), "/calendar/redirect/google");
    // Compared in encoded form, which is how the address is sent: the colons, slashes and commas
    // in the scopes stay unescaped.
    EXPECT_EQ(page.query(QUrl::FullyEncoded),
              "scopes=https://www.googleapis.com/auth/calendar.readonly,https://www.googleapis.com/auth/gmail.readonly,"
              "https://www.googleapis.com/auth/gmail.compose&mobile=1&scheme=ai.keldraapp.mac&access_token=token-abc");
    // The connect page goes through its own opener and must not be counted as an opened draft.
    EXPECT_TRUE(opened.empty());
}

TEST_F(DocumentGmailDraftsTest, WithSyncOnADraftWithoutACopyIsSavedOnceInTheBackground)
{
    GmailDraftSyncSetting& setting = GmailDraftSyncSetting::shared(appState);
    // The setting is shared through the app state, so changing it here reaches the drafts object
    // as well.
    setting.setIsLoaded(true);
    // A draft with a copy, or with no text, is not saved.
    AssetDetailResponse withCopy = emailAsset();
    withCopy.data->gmailDraft = AssetGmailDraft{QStringLiteral("d1"), false, std::nullopt, std::nullopt, std::nullopt};
    showAsset(withCopy);
    // Creates the object while the asset still has a copy, so that switching sync on finds nothing
    // to save.
    drafts();
    setting.setIsOn(true);
    AssetDetailResponse empty = emailAsset();
    empty.content = QString();
    showAsset(empty);
    // No key means that no background save is due for this asset.
    EXPECT_EQ(drafts().catchUpKey(), std::nullopt);

    // A failed save shows nothing and marks the document.
    refuseNext(409, R"({"code":"choose_account","accounts":[]})");
    showAsset(emailAsset());
    ASSERT_TRUE(waitUntil([&] { return drafts().catchUpFailed(); }, syncWait));
    EXPECT_FALSE(drafts().catchUpSaver().prompt());
    EXPECT_FALSE(drafts().gmailSaver().prompt());
    // Switched off and on, it runs again, this time into the account it was saved in before.
    refuseNext(409, R"({"code":"x"})");
    // No events run between the two calls, so the change of the setting itself has to start the
    // new attempt.
    setting.setIsOn(false);
    setting.setIsOn(true);
    // The count rises when the request arrives, before its reply is handled, so the wait also
    // needs the saver to be idle before the next save starts.
    ASSERT_TRUE(waitUntil([&] { return saves().size() == 2 && !drafts().catchUpSaver().isSaving(); }, syncWait));
    drafts().saveToGmail(QStringLiteral("google"), false, false);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }, syncWait));
    // Forgets the link from the user's own save, so that the list shows whether the background
    // save opens one.
    opened.clear();
    setting.setIsOn(false);
    setting.setIsOn(true);
    ASSERT_TRUE(waitUntil([&] { return drafts().caughtUpAssetId() == "asset-demo-email"; }, syncWait));
    EXPECT_FALSE(drafts().catchUpFailed());
    EXPECT_TRUE(opened.empty()) << "a background save opens nothing";
    const std::size_t sent = saves().size();
    // Showing the same asset again, still without a copy, would qualify for another save if the
    // finished catch-up were not remembered.
    showAsset(emailAsset());
    QCoreApplication::processEvents();
    EXPECT_EQ(saves().size(), sent) << "caught up once per screen";
}

// The prompts over the document screen, as the user answers them.
class DocumentGmailPromptsTest : public DocumentScreenFixture {
protected:
    // Polls the screen's message boxes by object name until one is visible. On a timeout it
    // returns null, so callers must check the result before using it.
    QMessageBox* waitForPrompt(const char* name)
    {
        // Answered ones linger hidden until they are deleted.
        QMessageBox* box = nullptr;
        waitUntil(
            [&] {
                for (QMessageBox* candidate : screen->findChildren<QMessageBox*>(QString::fromLatin1(name)))
                    if (candidate->isVisible())
                        box = candidate;
                return box != nullptr;
            },
            syncWait);
        return box;
    }

    // Matches the whole label and returns null when no button has it.
    static QAbstractButton* button(QMessageBox& box, const QString& text)
    {
        for (QAbstractButton* candidate : box.buttons())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }

    // The appearance override applies to the whole app, so it is cleared at the end; events are
    // processed after each switch so that the box has taken on the new colours before its picture
    // is saved.
    void promptScreenshots(QMessageBox& box, const QString& name)
    {
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            QCoreApplication::processEvents();
            test::saveScreenshot(box, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
        Appearance::shared().setOverride(std::nullopt);
    }

    // Bodies are kept as raw text, so a comparison also covers key order and keys that must be
    // absent.
    std::vector<std::string> saveBodies() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server->requests("POST", draftPath))
            bodies.push_back(request.body);
        return bodies;
    }
};

// Every answer here is the stand-in's own: its accounts, its refusal of a blocked account, and the
// refusals of a copy that Gmail changed, deleted or sent.
TEST_F(DocumentGmailPromptsTest, ARefusedSaveAsksAndTheAnswerSavesAgain)
{
    test::OpenedLinks links;
    // The screen opens links through Qt's desktop services, so this catches them in place of a
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    MacDocumentDetailView& view = open("asset-demo-email");
    ASSERT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
    auto* gmail = view.findChild<QPushButton*>(QStringLiteral("open-in-gmail"));
    // As the user sees it: the button takes a click once the document's text is in.
    ASSERT_TRUE(waitUntil([&] { return gmail->isEnabled(); }, syncWait));

    // The second account may not hold drafts: it names itself and offers a web message instead.
    gmail->click();
    QMessageBox* accounts = waitForPrompt("document-gmail-accounts");
    // The message tells apart a save that never went out from a prompt that is waiting but was not
    // shown.
    ASSERT_NE(accounts, nullptr) << saveBodies().size() << " saves sent; a prompt waiting: "
                                 << view.gmailDrafts()->gmailSaver().prompt().has_value();
    QAbstractButton* second = button(*accounts, QStringLiteral("demo@acme.io"));
    ASSERT_NE(second, nullptr);
    // Choosing an account saves again with that account, and the refusal of this second save
    // brings up the next prompt.
    second->click();
    QMessageBox* blocked = waitForPrompt("document-gmail-prompt");
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->text(), "Gmail needs your permission");
    EXPECT_EQ(blocked->informativeText(),
              "Keldra can't make drafts in this Gmail account yet. (demo@acme.io) Connect Gmail opens your browser; "
              "finish there, then click Open in Gmail again.");
    // The label is found by the object name Qt gives it. Under automatic format detection, markup
    // in the server's sentence would be rendered instead of shown as typed.
    EXPECT_EQ(blocked->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat(), Qt::PlainText)
        << "the server's sentence is outside text";
    promptScreenshots(*blocked, QStringLiteral("document-gmail-blocked"));
    EXPECT_NE(button(*blocked, QStringLiteral("Connect Gmail")), nullptr);
    EXPECT_NE(button(*blocked, QStringLiteral("Open a new message instead")), nullptr);
    button(*blocked, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(view.gmailDrafts()->gmailSaver().prompt());
    // Neither the refusals nor Cancel may open anything; a web message needs its own button.
    EXPECT_TRUE(links.urls.empty());

    // The resent field is the exact body of the save that follows the answer.
    struct Case {
        devserver::GmailDraftRefusal refusal;
        QString title;
        QString answer;
        const char* resent;
        const char* screenshot;
    };
    // Each answer sets one flag. Replace sends overwrite, as the draft still exists but was
    // changed, while Save a new one sends replaceSent, as the draft is gone. No provider appears,
    // since the save is started without one.
    const Case cases[] = {
        {devserver::GmailDraftRefusal::editedInGmail, QStringLiteral("Changed in Gmail"), QStringLiteral("Replace"),
         R"({"replaceSent":false,"overwrite":true})", "document-gmail-replace"},
        {devserver::GmailDraftRefusal::gone, QStringLiteral("Not in Gmail any more"), QStringLiteral("Save a new one"),
         R"({"replaceSent":true,"overwrite":false})", "document-gmail-save-new"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.screenshot);
        server->refuseGmailDraft("asset-demo-email", test.refusal);
        // Counted before the save, so the two expected below are the refused one and the one sent
        // after the answer.
        const std::size_t before = saveBodies().size();
        // As "Update Gmail draft" saves, once the document has a copy in Gmail.
        view.gmailDrafts()->saveToGmail(std::nullopt, false, false);
        QMessageBox* alert = waitForPrompt("document-gmail-prompt");
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), test.title);
        promptScreenshots(*alert, QString::fromLatin1(test.screenshot));
        // Emptied before the click, so that the link left by the previous case cannot satisfy the
        // wait below.
        links.urls.clear();
        QAbstractButton* answer = button(*alert, test.answer);
        ASSERT_NE(answer, nullptr);
        answer->click();
        ASSERT_TRUE(waitUntil([&] { return !links.urls.empty(); }, syncWait)) << "the saved draft opens in Gmail";
        EXPECT_EQ(saveBodies().size(), before + 2);
        EXPECT_EQ(saveBodies().back(), test.resent);
        EXPECT_FALSE(view.gmailDrafts()->gmailSaver().prompt());
        // The copy reaches the document's row, and the button opens it from there.
        const QString draftId = view.gmailDrafts()->gmailSaver().lastSaved()->draftId;
        // The asset is updated separately from the save's own reply, so this waits for the new
        // draft id. An older copy on the asset would not match it.
        ASSERT_TRUE(waitUntil([&] {
            const auto& data = tab().asset()->data;
            return data && data->gmailDraft && data->gmailDraft->draftId == draftId;
        }, syncWait));
        EXPECT_EQ(gmail->text(), "Open in Gmail");
    }

    // A draft sent from Gmail is not saved there again, whatever the answer.
    server->refuseGmailDraft("asset-demo-email", devserver::GmailDraftRefusal::sent);
    view.gmailDrafts()->saveToGmail(std::nullopt, false, false);
    QMessageBox* sent = waitForPrompt("document-gmail-prompt");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text(), "Sent from Gmail");
    EXPECT_EQ(sent->informativeText(), "This draft was sent from Gmail, so it is not saved there again.");
    promptScreenshots(*sent, QStringLiteral("document-gmail-sent"));
    // The single button means that no answer offers another save. The fatal check also keeps
    // front() from running on an empty list.
    ASSERT_EQ(sent->buttons().size(), 1);
    sent->buttons().front()->click();
    EXPECT_FALSE(view.gmailDrafts()->gmailSaver().prompt());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace
} // namespace keldra
