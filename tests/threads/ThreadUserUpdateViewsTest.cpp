/*
 * Checks how user updates and the note banner look, what they tell a screen reader and where a
 * click counts. Rails are rendered to pictures and examined row by row, while cards, rows and
 * banners are read through child labels found by object name. The card and the row are built from
 * the same update and must agree. The screenshot test switches the shared Appearance, so it has to
 * clear that override before it ends.
 */
#include "app/AccountState.h"
#include "support/MouseEvents.h"
#include "support/Screenshot.h"
#include "threads/views/ThreadUpdateNoteBanner.h"
#include "threads/views/ThreadUserUpdateCard.h"
#include "threads/views/ThreadUserUpdateRow.h"
#include "threads/views/TimelineRowParts.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"

#include <QImage>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// march(2) is 2 March 2026 at 09:00 UTC.
Timestamp march(int day)
{
    return Timestamp{std::chrono::sys_days{std::chrono::year{2026} / 3 / day} + std::chrono::hours{9}};
}

// An absent label gives "(none)", which keeps it apart from a label that exists with empty text.
QString shownText(const QWidget& widget, const char* name)
{
    const auto* label = widget.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

// Whether any point of the picture's row y differs from its top left corner, which nothing covers.
bool inked(const QImage& picture, int y)
{
    // The comparison is exact, so even a faint antialiased pixel counts as ink.
    for (int x = 0; x < picture.width(); ++x)
        if (picture.pixel(x, y) != picture.pixel(0, 0))
            return true;
    return false;
}

// A rail with its dot near the top leaves the stack spacing (8 points) between the dot and the line;
// the inner pieces of a torn sheet run the line through the dot.
TEST(TimelineRailLooksTest, TheDotSitsAboveTheLineEightPointsApart)
{
    ThreadUserUpdateRow userRow({"n1", "Title", "Body", std::nullopt}, [] {});
    // The rail is the first item of the row's layout and still belongs to userRow, which therefore
    // has to outlive the cases.
    QWidget* userRail = userRow.layout()->itemAt(0)->widget();
    ASSERT_NE(userRail, nullptr);
    TimelineRail entryRail(TimelineRail::Style::dotAbove, 7, Palette::mutedInk);
    TimelineRail pieceRail(TimelineRail::Style::dotAbove, 8, Palette::accent);
    TimelineRail innerRail(TimelineRail::Style::dotCentred, 8, Palette::accent);
    const struct {
        const char* name;
        QWidget* rail;
        int dotSide;
        bool gap;
    } cases[] = {
        {"entry", &entryRail, 7, true},
        {"single piece and work update", &pieceRail, 8, true},
        {"user update", userRail, 8, true},
        {"inner piece", &innerRail, 8, false},
    };
    constexpr int height = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.rail->resize(c.rail->width(), height);
        // Six points above the dot, the dot, then the gap: at least 21 for the entry rail (6 + 7 +
        // 8) and 14 for the inner piece (6 + 8).
        EXPECT_GE(c.rail->sizeHint().height(), 6 + c.dotSide + (c.gap ? 8 : 0));
        const QImage picture = c.rail->grab().toImage();
        if (!c.gap) {
            for (int y = 0; y < height; ++y)
                EXPECT_TRUE(inked(picture, y)) << y;
            continue;
        }
        EXPECT_FALSE(inked(picture, 3)) << "nothing above the dot";
        EXPECT_TRUE(inked(picture, 6 + c.dotSide / 2)) << "the dot";
        // With a dot of 8 this is 14: the dot is probed at row 10, rows 15 to 20 must be blank and
        // rows 23 to 59 must show the line. The rows at the edges are left unchecked, so their
        // exact rendering does not matter.
        const int dotBottom = 6 + c.dotSide;
        for (int y = dotBottom + 1; y < dotBottom + 7; ++y)
            EXPECT_FALSE(inked(picture, y)) << "the spacing at " << y;
        for (int y = dotBottom + 9; y < height; ++y)
            EXPECT_TRUE(inked(picture, y)) << "the line at " << y;
    }
}

// Every kind of update shows only the lines it has, alike as a card and as a row; a click on the
// card opens the note, a click on the row's rail does not.
TEST(ThreadUserUpdateViewsTest, ShowsTheLinesEachUpdateHasAndOpensFromTheCard)
{
    struct Case {
        const char* name;
        APIThreadUserUpdate update;
        QString title;
        QString preview;
        bool dated;
    };
    // A title of "Untitled note" gets no title label, and an empty preview gets no preview label,
    // rather than labels with placeholder or empty text.
    const Case cases[] = {
        {"full", {"n1", "Called Dana", "She agreed to the figures", march(2)}, "Called Dana",
         "She agreed to the figures", true},
        {"untitled", {"n2", "Untitled note", "Just the text", march(3)}, "(none)", "Just the text", true},
        {"empty preview", {"n3", "Only a title", "", march(4)}, "Only a title", "(none)", true},
        {"undated", {"n4", "No date", "Body", std::nullopt}, "No date", "Body", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int opened = 0;
        ThreadUserUpdateCard card(c.update, [&opened] { ++opened; });
        ThreadUserUpdateRow row(c.update, [&opened] { ++opened; });
        // heightForWidth() is not positive when the layout's height does not depend on its width,
        // so sizeHint() steps in. The row needs a real size because the clicks below are aimed by
        // position.
        row.resize(360, row.heightForWidth(360) > 0 ? row.heightForWidth(360) : row.sizeHint().height());
        for (QWidget* shown : {static_cast<QWidget*>(&card), static_cast<QWidget*>(row.card())}) {
            EXPECT_EQ(shownText(*shown, "thread-user-update-label"), "Your update");
            EXPECT_EQ(shownText(*shown, "thread-user-update-title"), c.title);
            EXPECT_EQ(shownText(*shown, "thread-user-update-preview"), c.preview);
            EXPECT_EQ(shown->findChild<QLabel*>("thread-timeline-date") != nullptr, c.dated);
            // With an empty preview the name still ends in the separator: "Your update, Only a
            // title. ".
            EXPECT_EQ(shown->accessibleName(), "Your update, " + c.update.title + ". " + c.update.preview)
                << "the raw fields, the untitled title included";
            EXPECT_EQ(shown->accessibleDescription(), "Opens the note");
        }
        card.click();
        EXPECT_EQ(opened, 1);

        // Four points in from the left and up from the bottom lies on the rail. The counter is
        // shared and runs on, so it must stay at 1 here and reach 2 only after the click on the
        // card's centre.
        clickThrough(row, QPointF(4, row.height() - 4));
        EXPECT_EQ(opened, 1) << "the rail is not part of the button";
        clickThrough(row, row.card()->geometry().center());
        EXPECT_EQ(opened, 2);
    }
}

TEST(ThreadUserUpdateViewsTest, BannerNamesTheThreadTheNoteUpdates)
{
    struct Case {
        const char* name;
        QString subject;
        QString text;
    };
    const Case cases[] = {
        {"subject", "Q3 launch", "Update to Q3 launch"},
        {"empty subject", "", "Update to this Thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadUpdateNoteBanner banner(c.subject);
        EXPECT_EQ(banner.objectName(), "thread-update-banner");
        EXPECT_EQ(shownText(banner, "thread-update-banner-text"), c.text);
        EXPECT_EQ(banner.accessibleName(), c.text);
        // With each child hidden from accessibility, a screen reader meets the banner as a single
        // element carrying the accessible name checked above.
        for (const QWidget* part : banner.findChildren<QWidget*>())
            EXPECT_TRUE(accessibility::isHidden(part)) << "one element: " << part->metaObject()->className();
    }

    AccountState account;
    account.registerThreadUpdateNote(QStringLiteral("note-7"), QStringLiteral("Hiring plan"), false);
    // forMemory() hands over a bare pointer that the caller owns, or null when the account has no
    // Thread registered for that note.
    const std::unique_ptr<ThreadUpdateNoteBanner> banner(
        ThreadUpdateNoteBanner::forMemory(account, QStringLiteral("note-7")));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), "Update to Hiring plan");
    EXPECT_EQ(ThreadUpdateNoteBanner::forMemory(account, QStringLiteral("other-note")), nullptr)
        << "a note that updates no Thread has no banner";
}

TEST(ThreadUserUpdateViewsTest, BannerKeepsALongSubjectOnOneLine)
{
    // Two hundred wide letters cannot fit into 300 points, so the text has to be cut.
    const QString subject = QString(200, QLatin1Char('w'));
    ThreadUpdateNoteBanner banner(subject);
    banner.resize(300, banner.sizeHint().height());
    // Showing the banner runs its layout, which gives the label the width that its text is cut to.
    banner.show();
    const QString shown = shownText(banner, "thread-update-banner-text");
    // U+2026 is the ellipsis character. The cut concerns only the drawn text; the accessible name
    // keeps the whole subject.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(banner.findChild<QLabel*>("thread-update-banner-text")->geometry().right(), banner.width());
    EXPECT_EQ(banner.accessibleName(), "Update to " + subject) << "read in full";
}

TEST(ThreadUserUpdateViewsTest, LightAndDarkScreenshots)
{
    const APIThreadUserUpdate update{"n1", "Called Dana",
                                     "She agreed to send the revised figures before Friday's board call.", march(2)};
    for (const bool dark : {false, true}) {
        // Set before the widgets are built, so each is created and drawn under the look it is
        // saved as.
        Appearance::shared().setOverride(dark);
        const QString look = dark ? "dark" : "light";
        ThreadUserUpdateRow row(update, [] {});
        row.resize(420, row.heightForWidth(420));
        // Only a blank picture fails here; the screenshot is not compared with a reference.
        EXPECT_FALSE(isBlank(takeScreenshot(row, "thread-user-update-row-" + look)));
        ThreadUpdateNoteBanner banner(QStringLiteral("Q3 launch"));
        banner.resize(420, banner.sizeHint().height());
        EXPECT_FALSE(isBlank(takeScreenshot(banner, "thread-update-banner-" + look)));
    }
    // The override lives in a shared object, so leaving it set would carry the dark look into
    // later tests of the same process.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
