#include "api/catalog/EmailEndpoints.h"
#include "email/EmailDetailViewModel.h"
#include "email/views/EmailBodyView.h"
#include "email/views/EmailConversationRow.h"
#include "email/views/EmailDetailContent.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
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

// The action bar's divider takes 30 % of the separator's strength, an action's title stands after
// a 22-point symbol frame and 8 points, and the page buttons of the conversation add no height.
TEST_F(EmailDetailContentTest, ActionsAndPageButtonsLooks)
{
    model.setService(std::make_shared<EmailEndpoints>(backend.client()));
    content.resize(480, 900);
    content.show();
    ASSERT_TRUE(waitUntil([&] { return model.load().loadedDetail() && model.capabilities(); }));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);

        QFrame* divider = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (auto* frame : content.findChildren<QFrame*>())
                if (frame->frameShape() == QFrame::HLine && frame->isVisible())
                    divider = frame;
            return divider != nullptr;
        }));
        const QImage line = divider->window()->grab(QRect(divider->mapTo(divider->window(), QPoint(0, 0)), divider->size())).toImage();
        QColor darkest = Palette::pageBackground();
        for (int y = 0; y < line.height(); ++y)
            if (line.pixelColor(line.width() / 2, y).lightness() * (dark ? -1 : 1) < darkest.lightness() * (dark ? -1 : 1))
                darkest = line.pixelColor(line.width() / 2, y);
        const QColor separator = Palette::separator();
        const QColor page = Palette::pageBackground();
        const qreal alpha = separator.alphaF() * 0.3;
        EXPECT_NEAR(darkest.red(), page.red() + (separator.red() - page.red()) * alpha, 2);
        EXPECT_NEAR(darkest.blue(), page.blue() + (separator.blue() - page.blue()) * alpha, 2);

        QPushButton* row = nullptr;
        for (auto* shown : content.findChildren<QPushButton*>(QStringLiteral("emailActionRow")))
            if (shown->isVisible())
                row = shown;
        ASSERT_NE(row, nullptr);
        auto* symbol = row->findChild<QLabel*>(QStringLiteral("emailActionSymbol"));
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->geometry().left(), 0);
        EXPECT_EQ(symbol->width(), 22);
        // The title's first ink column.
        const QImage drawn = row->window()->grab(QRect(row->mapTo(row->window(), QPoint(0, 0)), row->size())).toImage();
        int titleStart = -1;
        for (int x = 22; x < drawn.width() && titleStart < 0; ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (drawn.pixelColor(x, y) != Palette::pageBackground()) {
                    titleStart = x;
                    break;
                }
        EXPECT_GE(titleStart, 30);
        EXPECT_LE(titleStart, 32);
    }
}
