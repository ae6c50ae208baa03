/*
 * Builds Thread cards from a plain content value and checks which marks and texts they show and
 * how they answer clicks. A test starts from a bare content, sets the fields it is about, passes
 * the result to a new card and finds the card's parts by object name. The parts exist as soon as
 * the constructor returns, so nothing here waits on the event loop.
 */
#include "support/MouseEvents.h"
#include "threads/views/ThreadCardShell.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Sets no optional field, so the timestamp is the one mark to expect. The title carries Markdown
// asterisks on purpose: a test below checks that they are not shown.
ThreadCardShell::Content bareContent()
{
    ThreadCardShell::Content content;
    content.iconName = QStringLiteral("envelope");
    content.iconColor = Color(QColor(40, 120, 200));
    content.title = QStringLiteral("Budget **review**");
    content.timestamp = QStringLiteral("3:45 PM");
    return content;
}

// The marks in order, each as its object name and spoken label.
std::vector<std::pair<QString, QString>> marks(const ThreadCardShell& card)
{
    std::vector<std::pair<QString, QString>> found;
    // Direct children only, as a mark built from an icon and a label would otherwise be listed
    // again through its inner widgets. Labels are read by their text, other marks by their
    // accessible name.
    for (QWidget* mark : card.findChild<QWidget*>("thread-card-marks")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* label = qobject_cast<QLabel*>(mark))
            found.emplace_back(mark->objectName(), label->text());
        else
            found.emplace_back(mark->objectName(), mark->accessibleName());
    return found;
}

TEST(ThreadCardShellTest, MarksFollowTheFieldsAndTheirCounts)
{
    using Marks = std::vector<std::pair<QString, QString>>;
    const std::pair<QString, QString> time{"thread-card-timestamp", "3:45 PM"};
    // The fill function changes a bare content in place, so a case states just what differs from
    // it.
    struct Case {
        const char* name;
        std::function<void(ThreadCardShell::Content&)> fill;
        Marks expected;
    };
    const Color ink{QColor(Qt::black)};
    // The time closes each expected list. Counts of 0 and -2 give no mark, 1 is worded without a
    // number ("Has a draft") and 3 with it ("Has 3 drafts").
    const Case cases[] = {
        {"nothing optional", [](auto&) {}, {time}},
        {"zero and negative counts", [](auto& c) { c.draftCount = 0; c.newEmailCount = -2; }, {time}},
        {"one draft, one email",
         [](auto& c) { c.draftCount = 1; c.newEmailCount = 1; },
         {{"thread-has-draft", "Has a draft"}, {"thread-new-email-mark", "Has unread mail"}, time}},
        {"several",
         [](auto& c) { c.draftCount = 3; c.newEmailCount = 2; },
         {{"thread-has-draft", "Has 3 drafts"}, {"thread-new-email-mark", "Has 2 unread emails"}, time}},
        {"chip then badges in order",
         [ink](auto& c) {
             // An empty string, not an absent one: the field is set, so a chip is expected.
             c.chip = QString();
             c.badges = {{"Urgent", QStringLiteral("flame"), ink, ink}, {"Legal", std::nullopt, ink, ink}};
         },
         {{"thread-card-chip", ""}, {"thread-card-badge", "Urgent"}, {"thread-card-badge", "Legal"}, time}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadCardShell::Content content = bareContent();
        c.fill(content);
        ThreadCardShell card(content, {});
        // An empty chip still shows, as an empty pill.
        EXPECT_EQ(marks(card), c.expected);
    }
    // The next meeting's mark goes by the identifier the detail screen's meeting button has.
    ThreadCardShell::Content meeting = bareContent();
    meeting.nextMeeting = ThreadNextMeeting{"s", "e", "google", "primary", "Budget review", "2025-06-16T15:00:00Z",
                                            std::nullopt, std::nullopt};
    ThreadCardShell withMeeting(meeting, {});
    const auto* mark = withMeeting.findChild<QWidget*>("thread-next-meeting");
    ASSERT_NE(mark, nullptr);
    // The card is not shown in this test, so isVisible would be false; isVisibleTo asks whether
    // the mark would appear along with its card.
    EXPECT_TRUE(mark->isVisibleTo(&withMeeting));
    // The drawn text is shorter than the spoken one: "Draft" here, "Has a draft" in the list of
    // marks.
    EXPECT_EQ(ThreadCardShell::draftText(1), QStringLiteral("Draft"));
    EXPECT_EQ(ThreadCardShell::draftText(3), QStringLiteral("3 drafts"));
}

TEST(ThreadCardShellTest, TitleAndSummaryReadAsPlainTextAndFlagsShow)
{
    ThreadCardShell::Content content = bareContent();
    // Three blanks still count as a summary and get a label; the bare card below, with the field
    // unset, gets none.
    content.summary = QStringLiteral("   ");
    content.isStarred = true;
    content.isUnread = true;
    ThreadCardShell card(content, {});
    EXPECT_EQ(card.findChild<QLabel*>("thread-card-title")->text(), QStringLiteral("Budget review"));
    EXPECT_NE(card.findChild<QLabel*>("thread-card-summary"), nullptr);
    EXPECT_EQ(card.findChild<QWidget*>("thread-card-star")->accessibleName(), QStringLiteral("Starred"));
    EXPECT_EQ(card.findChild<QWidget*>("thread-card-unread")->accessibleName(), QStringLiteral("New"));

    ThreadCardShell bare(bareContent(), {});
    // Unset parts are not created at all, so a lookup gives null and not a hidden widget.
    EXPECT_EQ(bare.findChild<QLabel*>("thread-card-summary"), nullptr);
    EXPECT_EQ(bare.findChild<QWidget*>("thread-card-star"), nullptr);
    EXPECT_EQ(bare.findChild<QWidget*>("thread-card-unread"), nullptr);
}

TEST(ThreadCardShellTest, ATapAnywhereOnTheCardCallsOnTapOnce)
{
    ThreadCardShell::Content content = bareContent();
    content.summary = QStringLiteral("Numbers for Q3");
    int taps = 0;
    ThreadCardShell card(content, [&taps] { ++taps; });
    // Size and show come before the clicks, so that the parts have positions to aim at.
    card.resize(360, 120);
    card.show();
    for (const char* part : {"thread-card-title", "thread-card-summary", "thread-card-timestamp"}) {
        QWidget* target = card.findChild<QWidget*>(part);
        click(card, target->mapTo(&card, target->rect().center()));
    }
    click(card, QPoint(30, 30)); // the icon
    click(card, QPoint(300, 100)); // empty space
    // Three parts, the icon and the empty space make five. A part that took its click for itself
    // would leave fewer, one that reported it twice would give more.
    EXPECT_EQ(taps, 5);
    // Within the widget's rectangle but outside its rounded shape, so the count has to stay at
    // five.
    click(card, QPoint(1, 1)); // outside the rounded corner
    EXPECT_EQ(taps, 5);
}

} // namespace
