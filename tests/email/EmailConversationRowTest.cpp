#include "email/views/EmailConversationRow.h"

#include "support/RunTask.h"
#include "ui/LineLimitedLabel.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

EmailConversationMessage messageWith(const QString& body)
{
    EmailConversationMessage message;
    message.ref = EmailRef{QStringLiteral("google"), QStringLiteral("m-1")};
    message.from = QStringLiteral("Priya Shah <priya@example.com>");
    message.date = QStringLiteral("2025-01-06T09:30:00Z");
    message.body = body;
    return message;
}

} // namespace

// A collapsed message previews its text wrapped to the row's width, two lines at most: a body
// that runs on as one paragraph fills both and ends with an ellipsis.
TEST(EmailConversationRowTest, ACollapsedMessagePreviewsTwoWrappedLines)
{
    const QString body = QStringLiteral("The review room is booked for Thursday morning and the projector ").repeated(6);
    EmailConversationRow row(messageWith(body), false);
    row.setFixedWidth(320);
    row.adjustSize();
    row.show();
    auto* preview = row.findChild<LineLimitedLabel*>(QStringLiteral("emailConversationPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->fullText(), body);
    const int line = preview->fontMetrics().lineSpacing();
    ASSERT_TRUE(waitUntil([&] { return preview->height() >= 2 * line; }));
    EXPECT_LT(preview->height(), 3 * line);
    EXPECT_EQ(preview->text().count(u'\n'), 1);
    EXPECT_TRUE(preview->text().endsWith(QChar(0x2026)));
}
