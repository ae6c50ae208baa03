/*
 * Builds the asset card, date divider, skeleton messages and typing indicator as real widgets and
 * checks them through accessors, child object names, palettes and rendered pixels. Widgets are
 * sized and shown before their geometry is read, because Qt lays children out on show. Appearance
 * and motion come from shared objects that outlive a test, so code that overrides one sets it back
 * to std::nullopt at its end. Screenshot checks ask only that the picture is not blank; exact
 * colours are compared with Palette in a test of their own.
 */
#include "support/Screenshot.h"

#include "chat/views/MacAssetCard.h"
#include "chat/views/MacDateDivider.h"
#include "chat/views/MacSkeletonMessages.h"
#include "chat/views/MacTypingIndicator.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::isBlank;
using test::takeScreenshot;

// Reads the numbers as wall-clock time in the given zone, so the same numbers in two zones are
// different instants: 3:00 on March 5 in Berlin is 2:00 UTC.
Timestamp at(int year, int month, int day, int hour, int minute, const QTimeZone& zone)
{
    return timestamp::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), zone));
}

// Takes the same widget in light and then in dark, so a view that draws nothing in one appearance
// fails with its name in the message.
void screenshots(QWidget& widget, const QString& name)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(widget, name + (dark ? "-dark" : "-light")))) << name.toStdString();
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST(MacAssetCardTest, TitlesTheKindAndOpensOnlyThroughItsButton)
{
    // Just the first character is raised and the rest is kept, so "pDF report" gives "PDF report",
    // not "Pdf report". Empty text, a digit and a sign come back unchanged. The accented row needs
    // work on characters, since its first letter takes two bytes in UTF-8.
    const struct {
        const char* kind;
        const char* title;
    } titles[] = {{"memo", "Memo"}, {"", ""}, {"pDF report", "PDF report"}, {"3d model", "3d model"},
                  {"#tag", "#tag"}, {"été", "Été"}};
    for (const auto& row : titles)
        EXPECT_EQ(MacAssetCard::title(QString::fromUtf8(row.kind)), QString::fromUtf8(row.title)) << row.kind;

    // Declared before the card because the callback holds a reference to it, and locals are
    // destroyed in reverse order.
    int opened = 0;
    MacAssetCard card(QStringLiteral("asset-secret-id"), QStringLiteral("report"),
                      QStringLiteral("Summarise the quarter\nfor the board\nwith the numbers\nand the risks"),
                      [&opened] { ++opened; });
    card.resize(420, card.sizeHint().height());
    card.show();
    // ASSERT ends the test on null, since the next lines dereference the pointer.
    ASSERT_NE(card.openButton(), nullptr);
    EXPECT_EQ(card.openButton()->text(), "Open");
    EXPECT_EQ(card.titleLabel()->text(), "Report");
    ASSERT_NE(card.goalLabel(), nullptr);
    // Four lines of goal show as two.
    EXPECT_LE(card.goalLabel()->height(), 2 * card.goalLabel()->fontMetrics().lineSpacing());
    // The id is never shown.
    for (const QLabel* label : card.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("asset-secret-id"));
    // The count is read straight after the click with no event processing, so the action has to
    // run within click().
    card.openButton()->click();
    EXPECT_EQ(opened, 1);
    screenshots(card, QStringLiteral("chat-asset-card"));

    // Without an action there is no button; without a goal the title stands alone.
    MacAssetCard still(std::nullopt, QStringLiteral("report"), QString(), {});
    EXPECT_EQ(still.openButton(), nullptr);
    EXPECT_EQ(still.goalLabel(), nullptr);
    // Also catches a button that exists but is not handed out by openButton().
    EXPECT_TRUE(still.findChildren<QAbstractButton*>().isEmpty());
}

TEST(MacDateDividerTest, NamesTodayAndYesterdayAndTheWeekdayBeforeTheTime)
{
    // Now, zone and locale are all passed in, so these labels do not hang on the machine's own
    // settings.
    const QTimeZone zone("Europe/Berlin");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const Timestamp now = at(2025, 3, 5, 15, 0, zone);
    // Calendar days decide, not hours passed: 0:00 on March 5 lies 15 hours before now and is
    // still "Today", while one minute earlier is "Yesterday". Two days back already takes the
    // weekday form.
    const struct {
        Timestamp date;
        const char* label;
    } cases[] = {
        {at(2025, 3, 5, 14, 50, zone), "Today \u00B7 2:50\u202FPM"},
        {at(2025, 3, 5, 0, 0, zone), "Today \u00B7 12:00\u202FAM"},
        {at(2025, 3, 4, 23, 59, zone), "Yesterday \u00B7 11:59\u202FPM"},
        {at(2025, 3, 3, 9, 5, zone), "Mon, Mar 3 \u00B7 9:05\u202FAM"},
        // A date after today is not "Today".
        {at(2025, 3, 6, 9, 5, zone), "Thu, Mar 6 \u00B7 9:05\u202FAM"},
    };
    for (const auto& row : cases) {
        // Some ICU versions put a plain space before the day-period marker.
        QString label = MacDateDivider::dateDividerLabel(row.date, now, zone, us);
        label.replace(QChar(0x202F), QChar(' '));
        EXPECT_EQ(label, QString::fromUtf8(row.label).replace(QChar(0x202F), QChar(' ')));
    }
    // A 24-hour locale has no day-period marker; the day is measured in the zone given.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(MacDateDivider::dateDividerLabel(at(2025, 3, 5, 14, 50, zone), now, zone, german),
              QString::fromUtf8("Today \u00B7 14:50"));
    // The date is 21:00 on March 4 in New York and now is 9:00 on March 5 there, so a moment that
    // is "Today" in Berlin becomes "Yesterday". Comparing the start leaves out the space and the
    // day-period marker.
    EXPECT_TRUE(MacDateDivider::dateDividerLabel(at(2025, 3, 5, 3, 0, zone), now, QTimeZone("America/New_York"), us)
                    .startsWith("Yesterday \u00B7 9:00"));

    // Shown in capitals on one line, at full size even in a narrow pane.
    MacDateDivider divider(timestamp::fromQDateTime(QDateTime::currentDateTimeUtc()));
    divider.resize(40, 30);
    divider.show();
    // Lets pending layout work run before the label's width is read.
    QApplication::processEvents();
    EXPECT_TRUE(divider.text().startsWith("Today \u00B7 "));
    EXPECT_EQ(divider.label()->text(), divider.text().toUpper());
    EXPECT_GE(divider.label()->width(), divider.label()->sizeHint().width());
    // 10-point semibold with 1.4 points between letters; the row is as tall as its label, no more.
    const QFont font = divider.label()->font();
    EXPECT_EQ(font.pointSizeF(), Fonts::system(10).pointSizeF());
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    // 1.4 times 64 is 89.6, so the stored value is 89/64 or 90/64, about 1.391 or 1.406; an exact
    // comparison would fail.
    EXPECT_NEAR(font.letterSpacing(), 1.4, 0.02); // kept in 1/64ths
    EXPECT_EQ(divider.sizeHint().height(), divider.label()->sizeHint().height());
    divider.resize(360, 30);
    screenshots(divider, QStringLiteral("chat-date-divider"));
}

TEST(MacSkeletonMessagesTest, ShowsThreeStillCardsWithALongAndAShortBar)
{
    MacSkeletonMessages skeleton;
    skeleton.resize(480, skeleton.sizeHint().height());
    skeleton.show();
    QApplication::processEvents();
    const QList<QWidget*> cards = skeleton.findChildren<QWidget*>(QStringLiteral("chat-skeleton-card"));
    ASSERT_EQ(cards.size(), 3);
    for (QWidget* card : cards) {
        // right() is the last column inside the card, so at a width of 480 the card may reach
        // column 456.
        EXPECT_LE(card->geometry().right(), skeleton.width() - 24);
        const QList<QWidget*> bars = card->findChildren<QWidget*>(QStringLiteral("chat-skeleton-bar"));
        ASSERT_EQ(bars.size(), 2);
        // Children are found in the order they were added, so the long bar has to be created
        // before the short one.
        EXPECT_EQ(bars[0]->width(), card->width() - 24);
        EXPECT_EQ(bars[1]->width(), 200);
        EXPECT_EQ(bars[1]->height(), 14);
    }
    screenshots(skeleton, QStringLiteral("chat-skeleton-messages"));
}

// The widgets are built once and kept through both appearances, so this covers recolouring after a
// switch as well as the colours taken on construction.
TEST(MacChatPlaceholdersTest, DrawInTheirPaletteEntries)
{
    MacDateDivider divider(timestamp::fromQDateTime(QDateTime::currentDateTimeUtc()));
    divider.resize(360, 30);
    MacSkeletonMessages skeleton;
    skeleton.resize(480, skeleton.sizeHint().height());
    // The card casts its shadow through an effect, which is drawn only as part of its parent.
    QWidget host;
    // The host owns the card and deletes it. The card stays at the host's origin and the host
    // takes its size, so positions in the host's picture are also positions in the card.
    auto* card = new MacAssetCard(QStringLiteral("a-1"), QStringLiteral("report"), QStringLiteral("For the board"),
                                  [] {}, &host);
    card->resize(420, card->sizeHint().height());
    host.resize(card->size());
    divider.show();
    skeleton.show();
    host.show();
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Gives the views a chance to take on the new appearance before their colours are read.
        QApplication::processEvents();
        const char* appearance = dark ? "dark" : "light";

        // The divider's two lines are the only children one point high.
        int lines = 0;
        for (const QWidget* line : divider.findChildren<QWidget*>()) {
            if (line->height() != 1 && line->maximumHeight() != 1)
                continue;
            ++lines;
            EXPECT_EQ(line->palette().color(QPalette::Window).rgb(), Palette::border().rgb()) << appearance;
        }
        // Without the count, a loop that matched no line would pass unnoticed.
        EXPECT_EQ(lines, 2) << appearance;
        EXPECT_EQ(divider.label()->palette().color(QPalette::WindowText).rgb(), Palette::faintInk().rgb()) << appearance;

        // A bar is drawn whole over its half-clear card: its middle is the card surface itself.
        QImage image(skeleton.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so it is cleared before anything is drawn over
        // it.
        image.fill(Qt::transparent);
        skeleton.render(&image);
        const QWidget* bar = skeleton.findChild<QWidget*>(QStringLiteral("chat-skeleton-bar"));
        ASSERT_TRUE(bar);
        // Turns the bar's own coordinates into the skeleton's, which match the picture's pixels
        // because the image has the skeleton's size.
        const QPoint middle = bar->mapTo(&skeleton, bar->rect().center());
        EXPECT_EQ(image.pixelColor(middle).rgb(), Palette::panelBackground().rgb()) << appearance;

        // The asset card: its outline along the top edge, its surface inside the padding.
        QImage drawn(host.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        host.render(&drawn);
        EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 0).rgb(), Palette::border().rgb()) << appearance;
        EXPECT_EQ(drawn.pixelColor(8, drawn.height() / 2).rgb(), Palette::panelBackground().rgb()) << appearance;
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST(MacTypingIndicatorTest, StartsItsWaveWhenFirstShownAndAgainWhenBuiltAgain)
{
    // Pins the preference, so the wave is tested the same way whatever the machine prefers.
    MotionPreference::shared().setOverride(false);
    // The holder deletes its dots at the end of each round, so the second round proves that a
    // newly built indicator starts its own wave.
    for (int round = 0; round < 2; ++round) {
        QWidget holder;
        auto* layout = new QVBoxLayout(&holder);
        auto* dots = new MacTypingIndicator(&holder);
        layout->addWidget(dots);
        EXPECT_FALSE(dots->animating());
        EXPECT_EQ(dots->lift(0), 0);
        holder.show();
        QApplication::processEvents();
        EXPECT_TRUE(dots->animating());
        if (round == 0)
            screenshots(holder, QStringLiteral("chat-typing-indicator"));
    }
    // Kept still, the dots stay raised instead of moving.
    MotionPreference::shared().setOverride(true);
    // The lift is read right after show(), so the raised position must be there at once, without a
    // wave leading up to it.
    MacTypingIndicator still;
    still.show();
    EXPECT_EQ(still.lift(2), 1);
    MotionPreference::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
