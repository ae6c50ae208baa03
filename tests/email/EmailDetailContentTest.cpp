#include "api/catalog/EmailEndpoints.h"
#include "email/EmailDetailViewModel.h"
#include "email/views/EmailBodyView.h"
#include "email/views/EmailConversationRow.h"
#include "email/views/EmailDetailContent.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

class EmailDetailContentTest : public ::testing::Test {
protected:
    void SetUp() override { Appearance::shared().setOverride(false); }
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    QList<EmailConversationRow*> rows() const { return content.findChildren<EmailConversationRow*>(); }

    TestBackend backend;
    EmailDetailViewModel model{EmailRef{QStringLiteral("google"), QStringLiteral("em-demo-thread-4")}, std::nullopt,
                               std::nullopt};
    EmailDetailContent content{model, {}, false, nullptr, nullptr};
};

} // namespace

// A new appearance restyles the page; what the reader opened in it stays as it was.
TEST_F(EmailDetailContentTest, AnAppearanceChangeKeepsWhatTheReaderOpened)
{
    model.setService(std::make_shared<EmailEndpoints>(backend.client()));
    runTask(model.reload());
    runTask(model.loadConversation());
    content.resize(480, 900);
    ASSERT_NE(content.bodyView(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return content.bodyView()->isLaidOut(); }));
    content.bodyView()->setShowsOriginal(true);
    ASSERT_FALSE(rows().empty());
    EmailConversationRow* row = rows().front();
    ASSERT_FALSE(row->expanded());
    const QString opened = row->message().id();
    row->findChild<QPushButton*>(QStringLiteral("emailConversationHeader"))->click();
    ASSERT_TRUE(row->expanded());

    Appearance::shared().setOverride(true);

    ASSERT_NE(content.bodyView(), nullptr);
    EXPECT_TRUE(content.bodyView()->showsOriginal());
    bool found = false;
    for (EmailConversationRow* shown : rows()) {
        if (shown->message().id() != opened)
            continue;
        found = true;
        EXPECT_TRUE(shown->expanded());
        auto* sender = shown->findChild<QLabel*>(QStringLiteral("emailConversationSender"));
        ASSERT_NE(sender, nullptr);
        EXPECT_EQ(sender->palette().color(QPalette::WindowText), Palette::labelGrey());
    }
    EXPECT_TRUE(found);
}
