/*
 * Checks how digest entries become DigestRow values, how those rows and their change timeline
 * draw, and what DigestMemory keeps of a day. The fixture holds the digest, the seen Threads, a
 * fixed clock and a calendar, and builder() joins them into a DigestRowBuilder, so a test fills
 * the digest and the seen set first. Tests of the builder compare the returned rows. Tests of
 * views show a widget, run the event loop so that its layout settles, and then measure positions
 * or pixels.
 */
#include "core/Defaults.h"
#include "core/ServerDate.h"
#include "home/DigestMemory.h"
#include "home/DigestRows.h"
#include "home/views/DigestNewsView.h"
#include "home/views/DigestRowView.h"
#include "ui/Appearance.h"
#include "platform/DateFormatter.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using Sections = APIDailyDigestSections;

// One call of a row's action, with the arguments in the order the builder passes them.
struct Opened {
    QString ref, id, name;
};

class DigestRowsTest : public ::testing::Test {
protected:
    // Each call makes a fresh builder from the fixture's present state. Its callback writes to
    // `opened` through `this`, so a row's action must run while the fixture lives.
    DigestRowBuilder builder()
    {
        return DigestRowBuilder(digest, seen, now, calendar, [this](const QString& ref, const QString& id, const QString& name) {
            opened.push_back({ref, id, name});
        });
    }

    APIDailyDigest digest;
    std::set<QString> seen;
    // A fixed zone and locale keep day borders and month names from following the machine.
    UserCalendar calendar{QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates)};
    // 00:10 on 2024-03-05 in Berlin.
    Timestamp now = *parseServerDate(QStringLiteral("2024-03-04T23:10:00Z"));
    std::vector<Opened> opened;
};

// The changes made here differ in their time alone, so comparing two of them tells which time was
// kept.
Sections::Change change(const char* at)
{
    return {QStringLiteral("email"), QStringLiteral("Reply"), std::nullopt, QString::fromUtf8(at)};
}

TEST_F(DigestRowsTest, EntriesFillTheirRowsBadgesAndTrailingTexts)
{
    Sections::Owed overdue{"o1", "Send the quote", "thread:t1", "Acme", std::nullopt, "overdue"};
    // One entry holds four edge cases: a due text with a capital, a reference that is not a
    // Thread, an empty subject that must give no detail, and a reason that fills the trailing
    // text.
    Sections::Owed capital{"o2", "Call", "email:9", "", std::nullopt, "Overdue", "nudge7"};
    Sections::Owed today{"o3", "Book", "thread:", "", std::nullopt, "today"};
    const DigestRowBuilder rows = builder();
    const DigestRow a = rows.owedRow(overdue, 0);
    EXPECT_EQ(a.badge, (DigestRow::Badge{"Overdue", DigestRow::Badge::Tone::overdue}));
    EXPECT_EQ(a.detail, "Acme");
    ASSERT_TRUE(a.action);
    // The action hands over the whole reference and the id cut from it: "thread:t1" gives "t1".
    a.action();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, "t1");
    EXPECT_EQ(opened[0].ref, "thread:t1");
    const DigestRow b = rows.owedRow(capital, 1);
    EXPECT_EQ(b.badge, std::nullopt) << "due is compared exactly";
    EXPECT_EQ(b.trailing, "A week");
    EXPECT_EQ(b.detail, std::nullopt);
    EXPECT_FALSE(b.action) << "a reference of another kind names no Thread";
    EXPECT_FALSE(rows.owedRow(today, 2).action) << "\"thread:\" alone names no Thread";
    EXPECT_EQ(rows.owedRow(today, 2).badge->text, "Today");

    // Zero days is a known wait and is written out, unlike a missing count, which leaves no
    // trailing text. The singular is used for 1.
    const std::pair<std::optional<qint64>, std::optional<QString>> waits[] = {
        {0, "0 days"}, {1, "1 day"}, {std::nullopt, std::nullopt}};
    for (const auto& [days, text] : waits)
        EXPECT_EQ(rows.waitingRow({"thread:w", "Subject", std::nullopt, days}, 0).trailing, text);

    // Being shipped outranks the counts: 2 of 5 would be 0.4, yet the row shows full progress and
    // "Finished".
    Sections::Work shipped{"w1", "Beta", "thread:w", "S", Sections::Work::Progress{2, 5}, std::nullopt, true};
    // A total of zero must not be divided by; the bar stays at 0.0 while the text still gives both
    // numbers.
    Sections::Work empty{"w2", "Import", "thread:w", "S", Sections::Work::Progress{3, 0}, std::nullopt, false};
    // 5 of 4 gives 1.25, so whoever draws the bar has to cope with values above 1.
    Sections::Work over{"w3", "Over", "thread:w", "S", Sections::Work::Progress{5, 4}, std::nullopt, false};
    EXPECT_EQ(rows.workRow(shipped, 0).progress, 1.0);
    EXPECT_EQ(rows.workRow(shipped, 0).trailing, "Finished");
    EXPECT_EQ(rows.workRow(empty, 1).progress, 0.0);
    EXPECT_EQ(rows.workRow(empty, 1).trailing, "3 of 0");
    EXPECT_EQ(rows.workRow(over, 2).progress, 1.25) << "not clamped here";

    EXPECT_EQ(rows.staleRow({"s1", "Old", "thread:s", "S", "2024-03-01"}, 0).trailing, "Since Fri, Mar 1");
    // The first field picks the wording: "shipped" asks whether the work is done, "link" offers to
    // link it.
    EXPECT_EQ(rows.confirmRow({"shipped", "c1", "Ship the beta", "thread:c", "S"}, 0).title, "Is it done? Ship the beta");
    EXPECT_EQ(rows.confirmRow({"link", "c1", "Ship the beta", "thread:c", "S"}, 0).title, "Link Ship the beta?");
}

TEST_F(DigestRowsTest, CalloutsAndChangesFollowTheReasonAndTheFirstRowOfTheThread)
{
    // Both times fall on March 4 in UTC, but Berlin is an hour ahead: this one is 23:30 on March 4
    // there, the next 00:05 on March 5. Day labels worked out in UTC would fail here.
    const Sections::Change yesterday = change("2024-03-04T22:30:00Z");
    const Sections::Change early = change("2024-03-04T23:05:00Z");
    digest.sections.owed = {{"o1", "Reply", "thread:a", "A", std::nullopt, std::nullopt, "changed", std::nullopt, "Reply to Ana"},
                            {"o2", "Quiet", "thread:q", "Q", std::nullopt, std::nullopt, "nudge7"}};
    // The same Thread stands in two sections, so the test can tell which row gets its changes.
    digest.sections.waiting = {{"thread:b", "B"}};
    digest.sections.stale = {{"s1", "Old", "thread:b", "B"}};
    // Thread b has five changes, more than the three a row lists, with the oldest first.
    digest.sections.changes = std::map<QString, std::vector<Sections::Change>>{
        {"thread:a", {early}}, {"thread:q", {early}}, {"thread:b", {yesterday, early, early, early, early}}};
    // Made after the digest is filled, so the test does not depend on when the builder reads it.
    const DigestRowBuilder rows = builder();

    const DigestRow changed = rows.owedRow(digest.sections.owed[0], 0);
    ASSERT_TRUE(changed.news);
    EXPECT_EQ(changed.news->needed, "Reply to Ana");
    EXPECT_EQ(changed.news->moved, std::nullopt);
    // The change is from today in Berlin, so it is told by its time. The expected text comes from
    // the same formatter, which leaves the spelling of times to that code.
    EXPECT_EQ(changed.news->movedTime, date_formatter::shortTime(*parseServerDate(early.at), calendar.zone, calendar.locale));
    EXPECT_TRUE(changed.changes.empty()) << "a row with a reason shows no change list";
    // An empty text counts as no text: the reason is still "changed", but the callout goes.
    Sections::Owed emptyNeed = digest.sections.owed[0];
    emptyNeed.needed = QString();
    EXPECT_EQ(rows.owedRow(emptyNeed, 0).news, std::nullopt);

    // This Thread has a change too, yet the row shows neither callout nor list, because its reason
    // is a nudge.
    const DigestRow quiet = rows.owedRow(digest.sections.owed[1], 1);
    EXPECT_EQ(quiet.news, std::nullopt);
    EXPECT_TRUE(quiet.changes.empty());

    const DigestRow waiting = rows.waitingRow(digest.sections.waiting[0], 0);
    // The list keeps the digest's order and stops after three, so yesterday's change stays in
    // front. The assertion also guards the index below.
    ASSERT_EQ(waiting.changes.size(), 3u);
    EXPECT_EQ(waiting.changes[0], yesterday);
    EXPECT_TRUE(rows.staleRow(digest.sections.stale[0], 0).changes.empty()) << "shown once, under the waiting row";

    // The day before `now` is named, an older day is given by its date, and a text that is no time
    // gives an empty label.
    EXPECT_EQ(changeTimeLabel(yesterday.at, now, calendar), "Yesterday");
    EXPECT_EQ(changeTimeLabel(QStringLiteral("2024-03-01T12:00:00Z"), now, calendar), "Fri, Mar 1");
    EXPECT_EQ(changeTimeLabel(QStringLiteral("soon"), now, calendar), "");
}

TEST_F(DigestRowsTest, OpenedThreadsAreRememberedForTheirDayOnly)
{
    // The store lives in a temporary folder that goes away with the test, so no real settings are
    // touched.
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    DigestMemory::markThreadSeen(QStringLiteral("thread:b"), QStringLiteral("2024-03-05"), defaults);
    DigestMemory::markThreadSeen(QStringLiteral("thread:a"), QStringLiteral("2024-03-05"), defaults);
    DigestMemory::markThreadSeen(QStringLiteral("thread:a"), QStringLiteral("2024-03-05"), defaults);
    // A second Defaults on the same path reads what reached the disk, not what the first object
    // may hold in memory.
    const auto stored = Defaults(defaults.filePath()).jsonValue(QStringLiteral("keldra.digest.seenThreads"));
    ASSERT_TRUE(stored);
    // b was marked before a, and a twice, so this also checks sorting and the dropping of repeats.
    // The JSON library writes object keys in sorted order, which allows comparing the whole text.
    EXPECT_EQ(stored->dump(), R"({"date":"2024-03-05","threads":["thread:a","thread:b"]})");
    EXPECT_EQ(DigestMemory::seenThreads(QStringLiteral("2024-03-05"), defaults), (std::set<QString>{"thread:a", "thread:b"}));
    EXPECT_TRUE(DigestMemory::seenThreads(QStringLiteral("2024-03-06"), defaults).empty());
    // The record carries a single date, so marking a Thread on a new day starts a new set: a and b
    // are gone and c stands alone.
    DigestMemory::markThreadSeen(QStringLiteral("thread:c"), QStringLiteral("2024-03-06"), defaults);
    EXPECT_EQ(DigestMemory::seenThreads(QStringLiteral("2024-03-06"), defaults), (std::set<QString>{"thread:c"}));

    // A value of another shape reads as nothing seen instead of failing.
    defaults.setString(QStringLiteral("keldra.digest.seenThreads"), QStringLiteral("garbage"));
    EXPECT_TRUE(DigestMemory::seenThreads(QStringLiteral("2024-03-06"), defaults).empty());
    EXPECT_FALSE(DigestMemory::wasOpened(QStringLiteral("2024-03-05"), defaults));
    DigestMemory::setOpened(QStringLiteral("2024-03-05"), defaults);
    EXPECT_TRUE(DigestMemory::wasOpened(QStringLiteral("2024-03-05"), defaults));
    EXPECT_FALSE(DigestMemory::wasOpened(QStringLiteral("2024-03-06"), defaults));

    // builder() is called again after the seen set changes. A Thread in the set has its changes
    // read; b, which is not in it, stays unread.
    seen = {QStringLiteral("thread:a")};
    EXPECT_FALSE(builder().waitingRow({"thread:a", "A"}, 0).changesUnread);
    EXPECT_TRUE(builder().waitingRow({"thread:b", "B"}, 0).changesUnread);
}

// The new mark sits on the title's first line, its bottom 1 point above that line's baseline, also
// when the title wraps onto more lines.
TEST_F(DigestRowsTest, TheNewMarkSitsOnTheFirstLineOfAWrappedTitle)
{
    DigestRow row;
    row.title = QString(QStringLiteral("Send the renewal quote ")).repeated(8).trimmed();
    row.reason = QStringLiteral("changed");
    row.changesUnread = true;
    DigestRowView view(row, now, calendar);
    view.resize(260, 600);
    view.show();
    QCoreApplication::processEvents();
    const auto* title = view.findChild<QLabel*>(QStringLiteral("digest-row-title"));
    const auto* mark = view.findChild<QLabel*>(QStringLiteral("digest-new-mark"));
    ASSERT_TRUE(title && mark);
    // Guards the premise: on a single line, a mark centred on the whole title could pass as well.
    ASSERT_GT(title->height(), 2 * title->fontMetrics().lineSpacing()) << "the title wraps";
    const int markBottom = mark->mapTo(&view, QPoint(0, mark->contentsRect().top() + 7)).y();
    // Both points are mapped into the view, since the labels may have different parents. The first
    // baseline is the contents' top plus the font's ascent; the label's height would not do, as it
    // grows with each wrapped line.
    const int baseline = title->mapTo(&view, QPoint(0, title->contentsRect().top())).y() + title->fontMetrics().ascent();
    EXPECT_EQ(markBottom, baseline - 1);
}


// The ink a label draws its text in: the colour of its most opaque pixel, painted over nothing.
QColor drawnInk(QWidget& label)
{
    // This format does not multiply colour by alpha, so a half transparent pixel still tells its
    // ink.
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The empty flags leave out the window background and child widgets, which render() would
    // otherwise draw and which would hide the text's own colour.
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Starts fully transparent, and the strict comparison keeps the first of equally opaque
    // pixels. QColor drops the alpha of a QRgb, so a label that draws nothing comes back as black.
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
    return QColor(ink);
}

// Adds up the differences of the three channels, from 0 for the same colour to 765 for black
// against white. Alpha is not counted. For example, 0x737373 and 0x757372 are 2 + 0 + 1 = 3 apart.
int inkDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// A row's detail and trailing text draw in the secondary ink, its title in the primary one, in
// either appearance: a button's labels would otherwise take its button text.
TEST_F(DigestRowsTest, ARowsTextsDrawInTheirOwnInks)
{
    DigestRow row;
    row.title = QStringLiteral("Send the quote");
    row.detail = QStringLiteral("Acme renewal");
    row.trailing = QStringLiteral("9 days");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The override belongs to a shared object and is set before the view is made, so the view
        // is built in the appearance under test.
        Appearance::shared().setOverride(dark);
        DigestRowView view(row, now, calendar);
        view.resize(360, 80);
        view.show();
        QCoreApplication::processEvents();
        const QColor secondary(dark ? 0xA39B95 : 0x737373);
        const QColor primary(dark ? 0xF0EBE6 : 0x1C1C1C);
        for (const auto& [name, ink] : {std::pair(QStringLiteral("digest-row-detail"), secondary),
                                        std::pair(QStringLiteral("digest-trailing"), secondary),
                                        std::pair(QStringLiteral("digest-row-title"), primary)}) {
            auto* label = view.findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr) << name.toStdString();
            EXPECT_LE(inkDistance(drawnInk(*label), ink), 6) << name.toStdString() << " " << drawnInk(*label).name().toStdString();
        }
    }
    // Handing the choice back keeps later tests in this process from running in the dark
    // appearance.
    Appearance::shared().setOverride(std::nullopt);
}

// Between the text column and what ends the row stand the row's spacing, a spacer of at least 8
// and the spacing again; a long title wraps before that gap.
TEST_F(DigestRowsTest, AFlexibleSpacerKeepsTheEndElementClearOfTheText)
{
    struct Case {
        const char* name;
        std::optional<DigestRow::Badge> badge;
        std::optional<QString> trailing;
        bool action;
        const char* end;
        int gap;
    };
    // With an element at the end the gap is 12 + 8 + 12 = 32. With nothing there, one spacing
    // falls away and 12 + 8 = 20 remain before the row's margin.
    const std::vector<Case> cases{
        {"badge", DigestRow::Badge{QStringLiteral("Today"), DigestRow::Badge::Tone::today}, std::nullopt, false, "digest-badge", 32},
        {"trailing", std::nullopt, QStringLiteral("9 days"), false, "digest-trailing", 32},
        {"nothing at the end", std::nullopt, std::nullopt, false, nullptr, 20},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        DigestRow row;
        row.title = QString(QStringLiteral("Reply with the revised figures ")).repeated(6).trimmed();
        row.badge = each.badge;
        row.trailing = each.trailing;
        DigestRowView view(row, now, calendar);
        view.resize(420, 300);
        view.show();
        QCoreApplication::processEvents();
        const auto* title = view.findChild<QLabel*>(QStringLiteral("digest-row-title"));
        ASSERT_NE(title, nullptr);
        // The gap is at its smallest once the title fills its column; a short title would not show
        // whether the spacer holds.
        ASSERT_GT(title->height(), title->fontMetrics().lineSpacing()) << "the title wraps";
        // Measured from the label's right edge, not from its last letter, so it does not matter
        // where the words happen to break.
        const int textEnd = title->mapTo(&view, QPoint(title->width(), 0)).x();
        // Without an end element the gap is measured to 16 short of the view's right edge.
        const int end = each.end ? view.findChild<QWidget*>(QString::fromLatin1(each.end))->mapTo(&view, QPoint(0, 0)).x()
                                 : view.width() - 16;
        EXPECT_EQ(end - textEnd, each.gap);
    }
}

// Each change's dot hangs on a rail whose line runs down to the next dot; the last change has none.
TEST_F(DigestRowsTest, TheChangeTimelineJoinsItsDotsWithALine)
{
    // A single change checks that a lone dot has no line; three check first, middle and last.
    for (const std::size_t count : {std::size_t(1), std::size_t(3)}) {
        SCOPED_TRACE(count);
        std::vector<Sections::Change> changes(count, change("2024-03-04T22:00:00Z"));
        // The unique_ptr owns the timeline, so it goes with its children at the end of each round.
        std::unique_ptr<QWidget> timeline(DigestNewsView::changeTimeline(changes, true, now, calendar, nullptr));
        timeline->resize(300, 400);
        timeline->show();
        QCoreApplication::processEvents();
        const QList<QWidget*> rails = timeline->findChildren<QWidget*>(QStringLiteral("digest-change-rail"));
        ASSERT_EQ(std::size_t(rails.size()), count);
        for (qsizetype i = 0; i < rails.size(); ++i) {
            // Only what the rail paints, over nothing.
            QImage image(rails[i]->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            rails[i]->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            // The bottom pixel in the middle column is painted only if the line runs through to
            // the entry's lower edge.
            const int lineAlpha = qAlpha(image.pixel(image.width() / 2, image.height() - 1));
            // With three rails this asks for a line on rails 0 and 1 and for none on rail 2.
            EXPECT_EQ(lineAlpha > 0, i + 1 < rails.size()) << "rail " << i;
            EXPECT_GT(qAlpha(image.pixel(image.width() / 2, 4 + 3)), 0) << "the dot of rail " << i;
            // QRect::bottom() is the last row inside the rectangle, so one more is the first row
            // below it: an entry at 0 with height 40 ends at 39 and the next must start at 40. A
            // gap here would break the line between the dots.
            if (i + 1 < rails.size())
                EXPECT_EQ(rails[i]->parentWidget()->geometry().bottom() + 1, rails[i + 1]->parentWidget()->geometry().top())
                    << "no gap between entries";
        }
    }
}

} // namespace
