#include "core/Defaults.h"
#include "devserver/DevServer.h"
#include "launcher/views/LauncherEmailRow.h"
#include "launcher/views/LauncherSearchPanel.h"
#include "search/EmailRecents.h"
#include "support/MouseEvents.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

class LauncherSearchPanelTest : public ::testing::Test {
protected:
    // Brings the panel to the state in which it can search. Without the wait a test could type
    // before the availability answer is in. The check is an EXPECT because ASSERT returns from the
    // function, which a constructor does not allow.
    LauncherSearchPanelTest()
    {
        panel.resize(640, 460);
        // With no debounce a typed query starts its search without a real delay.
        panel.controller().setDebounce(std::chrono::milliseconds(0));
        panel.show();
        panel.appear();
        EXPECT_TRUE(waitUntil([&] { return panel.controller().isAvailable() == true; }));
    }

    // The name must belong to a label the panel has already built, as the result is used directly.
    QString text(const char* name) const { return panel.findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // Rows replaced by a later search are hidden at once and deleted later.
    QList<LauncherEmailRow*> rows() const
    {
        QList<LauncherEmailRow*> shown;
        for (LauncherEmailRow* row : panel.findChildren<LauncherEmailRow*>()) {
            // Asks whether the row would show if the panel did, so replaced rows are skipped while
            // they wait for deletion.
            if (row->isVisibleTo(&panel))
                shown.append(row);
        }
        return shown;
    }
    QPushButton* more() const { return panel.findChild<QPushButton*>(QStringLiteral("launcher-search-more")); }

    // Loaded means that the search has ended, not that it found something: empty and refused
    // searches are waited for in this way too. A second call in one test relies on the new text
    // moving the phase away from loaded at once, or it would return with the earlier result.
    void type(const QString& query)
    {
        panel.field()->setText(query);
        ASSERT_TRUE(waitUntil([&] { return panel.controller().phase() == EmailSearchController::Phase::loaded; }));
    }

    TestBackend backend;
    // From here on the order of the members matters: the defaults file lies in this folder, the
    // recents use the defaults, and the panel uses all of them. Members are destroyed in reverse,
    // so the panel goes first.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    std::vector<QString> opened;
    EmailRecents recents{defaults};
    // Read whenever the panel asks for a client; clearing it makes the next such call find nobody
    // signed in.
    bool signedIn = true;
    LauncherSearchPanel panel{[this] { return signedIn ? backend.sharedClient() : nullptr; }, defaults,
                              {[this](const EmailSearchItem& item) { opened.push_back(item.id()); }, [] {}}, &recents};
};

TEST_F(LauncherSearchPanelTest, ResultsPagesNoticesAndOpening)
{
    EXPECT_EQ(text("launcher-search-status"), QStringLiteral("Type at least two characters to search your email."));
    // A colleague wrote 23 of the 45 messages with the user: a page of 20, then the rest.
    type(QStringLiteral("from:ann.lee"));
    EXPECT_EQ(rows().size(), 20);
    EXPECT_EQ(text("launcher-search-status"), QStringLiteral("Gmail search"));
    // Both notices share one label, a line each: why Gmail's search was used, and which account
    // could not be searched.
    EXPECT_EQ(text("launcher-search-notices"), QStringLiteral("Using Gmail search because your query has Gmail operators.\n"
                                                              "Couldn't search demo@acme.io."));
    ASSERT_TRUE(more()->isVisibleTo(&panel));
    // Two accounts were searched: each row names its own.
    EXPECT_TRUE(rows().front()->findChild<QLabel*>(QStringLiteral("launcher-email-sender"))->text().endsWith(
        QStringLiteral(" · demo@keldra.local")));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(panel, dark ? "launcher-search-dark" : "launcher-search-light")));
    }
    // The override is shared by the whole process, so it is dropped here or later tests would draw
    // in dark.
    Appearance::shared().setOverride(std::nullopt);

    more()->click();
    // The second page brings the remaining three rows. Waiting for the loading flag as well makes
    // sure the button and the closing text have been updated.
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 23 && !panel.controller().isLoadingMore(); }));
    EXPECT_FALSE(more()->isVisibleTo(&panel));
    EXPECT_EQ(text("launcher-search-more-status"), QStringLiteral("That's everything this search found."));

    LauncherEmailRow* row = rows().front();
    click(*row, QPointF(20, 10));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], row->item().id());
    // Return in the field opens an email without a click, through the same callback.
    emit panel.field()->returnPressed();
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(LauncherSearchPanelTest, EmptyAndFailedSearchesSayWhy)
{
    type(QStringLiteral("subject:nothing-like-this"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(text("launcher-search-status"), QStringLiteral("No emails matched “subject:nothing-like-this”."));

    // This refusal nests its code inside the error object. The code selects the text shown, and
    // the server's own "None." does not appear.
    backend.server().failNext("POST", "/api/private/mobile/emails/search",
        scriptedReply(503, R"({"error":{"code":"no_gmail_accounts","message":"None."}})"));
    type(QStringLiteral("budget"));
    EXPECT_EQ(text("launcher-search-status"), QStringLiteral("Connect a Gmail account to search your email."));

    // Leaving the panel clears the query and drops the search, so the next appearance starts
    // empty.
    panel.disappear();
    EXPECT_EQ(panel.field()->text(), QString());
    EXPECT_EQ(panel.controller().phase(), EmailSearchController::Phase::idle);

    // Appearing while signed out drops the earlier session's service: typing searches nothing.
    signedIn = false;
    panel.appear();
    EXPECT_EQ(panel.controller().service(), nullptr);
    panel.field()->setText(QStringLiteral("budget"));
    // Checked directly after typing: without a service the phase must not leave idle at all.
    EXPECT_EQ(panel.controller().phase(), EmailSearchController::Phase::idle);
}

TEST_F(LauncherSearchPanelTest, RecentsShowWhileTheFieldIsEmpty)
{
    EmailSearchItem recent;
    recent.ref = {QStringLiteral("google"), QStringLiteral("em-recent-only")};
    recent.subject = QStringLiteral("Opened before");
    // The panel follows the recents object, so the row is there without a search or a wait.
    recents.setItems({recent});
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("launcher-search-recents"))->isVisibleTo(&panel));
    emit panel.field()->returnPressed();
    // An email's id joins the account and the message with a colon, so equal message ids in two
    // accounts stay apart.
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("google:em-recent-only")});

    type(QStringLiteral("from:sam"));
    EXPECT_FALSE(panel.findChild<QLabel*>(QStringLiteral("launcher-search-recents"))->isVisibleTo(&panel));
    ASSERT_FALSE(rows().isEmpty());
    // The recent email exists in the recents list alone, so finding its id here would mean that
    // its row was left among the results.
    for (const LauncherEmailRow* row : rows())
        EXPECT_NE(row->item().id(), QStringLiteral("google:em-recent-only"));
}

} // namespace
