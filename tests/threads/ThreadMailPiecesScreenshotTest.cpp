/*
 * Renders the smaller mail pieces of a Thread, which are the action rows, two unread mails and the
 * feedback form, stacked in one column, once in light and once in dark. The widgets get callbacks
 * that do nothing, since the test takes pictures and clicks nothing. As a check it only asks that
 * each picture isn't blank.
 */
#include "support/Screenshot.h"
#include "threads/views/MailRows.h"
#include "threads/views/ThreadFeedbackView.h"
#include "threads/views/ThreadUnreadMailRow.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// Both mails share everything but isSent, so any difference between their rows in the picture
// comes from that flag or from the callbacks passed.
APIThreadIncomingMessage screenshotMail(bool isSent)
{
    APIThreadIncomingMessage mail;
    mail.id = QStringLiteral("in-1");
    mail.isSent = isSent;
    mail.fromName = QStringLiteral("Grace Hopper");
    mail.subject = QStringLiteral("Compiler review");
    mail.snippet = QStringLiteral("Can we move the review to Thursday? The new pass needs another day of tests.");
    // A fixed instant, 2025-12-06 05:46:40 UTC, so the mail's own time doesn't change from run to
    // run.
    mail.sentAt = Timestamp(std::chrono::seconds(1'765'000'000));
    return mail;
}

// The rows, two new emails and the feedback page, in light and dark, for a look.
TEST(ThreadMailPiecesScreenshotTest, LightAndDark)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette colours = page.palette();
        colours.setColor(QPalette::Window, Palette::panelBackground());
        page.setPalette(colours);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        // The middle row is the one passed false, and it alone carries an extra text; the other
        // two show the row without one.
        layout->addWidget(new MailRows({{QStringLiteral("a"), QStringLiteral("Mark resolved"), true, std::nullopt},
                                        {QStringLiteral("b"), QStringLiteral("Draft a reply"), false,
                                         QStringLiteral("Connect Gmail to draft replies")},
                                        {QStringLiteral("c"), QStringLiteral("Something else…"), true, std::nullopt}},
                                       [](const MailRow&) {}, &page));
        layout->addWidget(new ThreadUnreadMailRow(screenshotMail(false), {}, [] {}, [] {}, &page));
        // The last callback is empty here but set for the mail above, so the picture holds a row
        // of each setup.
        layout->addWidget(new ThreadUnreadMailRow(screenshotMail(true), {}, [] {}, {}, &page));
        auto* feedback = new ThreadFeedbackView([](const QString&) {}, [] {}, &page);
        // The form enables its send button only when there is text, so this shows it ready to
        // send.
        feedback->findChild<QPlainTextEdit*>("thread-feedback-field")->setPlainText(QStringLiteral("Wrong owner"));
        layout->addWidget(feedback);
        page.resize(420, page.sizeHint().height());
        const QImage image = test::takeScreenshot(page, dark ? "thread-mail-pieces-dark" : "thread-mail-pieces-light");
        EXPECT_FALSE(test::isBlank(image));
    }
    // Gives the appearance back to its default for whatever test runs next in this process.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
