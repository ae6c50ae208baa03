/*
 * Pins how stored rows and detail replies become list tracks, with clock, time zone and locale
 * fixed so that the texts do not depend on the machine. Each row case edits a copy of one base
 * record, converts it and checks the fields that the edit concerns, while the plain case checks
 * the unedited record. The remaining tests cover timestamp text, symbol lookup, icon colours and
 * equality.
 */
#include "threads/ThreadIconStyle.h"
#include "threads/ThreadTrack.h"

#include "api/models/ThreadDetailResponse.h"
#include "storage/ThreadRecord.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;

namespace {

// 2025-03-05 15:05:00 UTC, a Wednesday afternoon.
const Timestamp now = Timestamp{std::chrono::seconds(1'741'187'100)};

// value keeps a pointer to clock, so clock is declared first and the struct must outlive
// everything that uses value. Copying the struct would leave the copy pointing at the first one's
// clock.
struct Calendar {
    test::TestClock clock{now};
    ThreadTrackCalendar value{&clock, QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
};

// Has neither icon nor data, so a case sees the default icon and no headline unless it adds them.
ThreadRecord baseRecord()
{
    ThreadRecord record;
    record.id = "T1";
    record.subject = "Quarterly plan";
    record.summary = "Plan for Q2";
    record.messageCount = 4;
    record.ttsStatus = "none";
    record.createdAt = "2025-03-01T09:00:00Z";
    record.updatedAt = "2025-03-01T09:00:00Z";
    record.listSection = "action";
    record.workspaceId = "W1";
    record.isFavorite = true;
    record.newEmailCount = 2;
    return record;
}

struct Expected {
    QString iconName;
    QColor color;
    QColor background;
    bool chosen;
};

const Expected defaultIcon{"text.bubble", QColor(100, 116, 139), QColor(241, 245, 249), false};

// change edits a new base record before the conversion and check reads the track after it; both
// run inside the test, once per case.
struct RowCase {
    const char* name;
    std::function<void(ThreadRecord&)> change;
    std::function<void(const ThreadTrack&)> check;
};

void expectIcon(const ThreadTrack& track, const Expected& icon)
{
    EXPECT_EQ(track.iconName, icon.iconName);
    EXPECT_EQ(track.iconColor, icon.color);
    EXPECT_EQ(track.iconBackground, icon.background);
    EXPECT_EQ(track.hasChosenIcon, icon.chosen);
}

// Takes an optional because a missing headline and an empty one differ: blank text must end as
// std::nullopt, not as an empty string.
void expectHeadline(const ThreadTrack& track, std::optional<QString> headline)
{
    EXPECT_EQ(track.statusHeadline, headline);
}

// Members without the outer braces, so that a dismissal can be appended before dataWith() closes
// the object. In the raw string \n is two characters, which JSON parsing turns into the line break
// to be trimmed.
const QString currentStatus =
    R"("currentStatus":{"headline":"  Waiting on legal \n","state":"blocked","asOf":"2025-03-04"})";

QString dataWith(const QString& members)
{
    return "{" + members + "}";
}

const std::vector<RowCase> rowCases{
    {"plain row keeps its columns", [](ThreadRecord&) {},
     [](const ThreadTrack& t) {
         EXPECT_EQ(t.id, "T1");
         EXPECT_EQ(t.title, "Quarterly plan");
         EXPECT_EQ(t.summary, "Plan for Q2");
         EXPECT_EQ(t.memoryCount, 4);
         EXPECT_EQ(t.timestamp, "Mar 1");
         EXPECT_EQ(t.duration, "--:--");
         EXPECT_EQ(t.durationSeconds, 0);
         EXPECT_TRUE(t.isFavorite);
         EXPECT_EQ(t.workspaceId, "W1");
         EXPECT_EQ(t.ttsStatus, "none");
         EXPECT_EQ(t.ttsURL, std::nullopt);
         EXPECT_EQ(t.section, ThreadListSection::action);
         // Three comes from the argument in RowsBecomeTracks, not from the record; memoryCount
         // above is the record's messageCount.
         EXPECT_EQ(t.draftCount, 3);
         EXPECT_EQ(t.newEmailCount, 2);
         expectIcon(t, defaultIcon);
         expectHeadline(t, std::nullopt);
     }},
    {"null summary", [](ThreadRecord& r) { r.summary.reset(); },
     [](const ThreadTrack& t) { EXPECT_EQ(t.summary, ""); }},
    {"resolved section", [](ThreadRecord& r) { r.listSection = "resolved"; },
     [](const ThreadTrack& t) { EXPECT_EQ(t.section, ThreadListSection::resolved); }},
    {"capitalised section", [](ThreadRecord& r) { r.listSection = "Action"; },
     [](const ThreadTrack& t) { EXPECT_EQ(t.section, ThreadListSection::other); }},
    {"unknown section", [](ThreadRecord& r) { r.listSection = "archived"; },
     [](const ThreadTrack& t) { EXPECT_EQ(t.section, ThreadListSection::other); }},
    {"unreadable creation date", [](ThreadRecord& r) { r.createdAt = "last tuesday"; },
     [](const ThreadTrack& t) { EXPECT_EQ(t.timestamp, "Today · 3:05 PM"); }},
    {"own icon padded with white space", [](ThreadRecord& r) { r.icon = "  calendar\n"; },
     [](const ThreadTrack& t) {
         expectIcon(t, {"calendar", QColor(0x25, 0x63, 0xEB), QColor(239, 246, 255), true});
     }},
    {"unknown own icon falls to the data's icon",
     [](ThreadRecord& r) {
         // The row's own icon is tried first, then the one in data, then the default. Both are
         // trimmed before the lookup, so the padded envelope is found and counts as chosen.
         r.icon = "no.such.symbol";
         r.data = R"({"icon":" envelope "})";
     },
     [](const ThreadTrack& t) {
         expectIcon(t, {"envelope", QColor(120, 113, 108), QColor(245, 245, 244), true});
     }},
    {"no usable icon anywhere",
     [](ThreadRecord& r) {
         r.icon = "no.such.symbol";
         r.data = R"({"icon":"nor.this.one"})";
     },
     [](const ThreadTrack& t) { expectIcon(t, defaultIcon); }},
    {"data icon that is not text", [](ThreadRecord& r) { r.data = R"({"icon":7})"; },
     [](const ThreadTrack& t) { expectIcon(t, defaultIcon); }},
    {"data that is not JSON", [](ThreadRecord& r) { r.data = "{currentStatus: "; },
     [](const ThreadTrack& t) {
         expectHeadline(t, std::nullopt);
         expectIcon(t, defaultIcon);
     }},
    {"data that is an array", [](ThreadRecord& r) { r.data = R"([{"icon":"star"}])"; },
     [](const ThreadTrack& t) {
         // Only an object at the top level is searched, so the star inside the array is not picked
         // up.
         expectHeadline(t, std::nullopt);
         expectIcon(t, defaultIcon);
     }},
    {"data that is an empty object", [](ThreadRecord& r) { r.data = "{}"; },
     [](const ThreadTrack& t) { expectHeadline(t, std::nullopt); }},
    {"headline trimmed", [](ThreadRecord& r) { r.data = dataWith(currentStatus); },
     [](const ThreadTrack& t) { expectHeadline(t, "Waiting on legal"); }},
    {"headline of only spaces",
     [](ThreadRecord& r) { r.data = R"({"currentStatus":{"headline":"   \n "}})"; },
     [](const ThreadTrack& t) { expectHeadline(t, std::nullopt); }},
    {"headline that is not text", [](ThreadRecord& r) { r.data = R"({"currentStatus":{"headline":1}})"; },
     [](const ThreadTrack& t) { expectHeadline(t, std::nullopt); }},
    {"dismissed status",
     [](ThreadRecord& r) {
         // A dismissal hides the headline when its state and asOf both equal those of the status,
         // as blocked and the 4th do here.
         r.data = dataWith(currentStatus + R"(,"statusDismissal":{"state":"blocked","asOf":"2025-03-04"})");
     },
     [](const ThreadTrack& t) { expectHeadline(t, std::nullopt); }},
    {"dismissal of an older status",
     [](ThreadRecord& r) {
         // The state matches but asOf does not, and one mismatch is enough to keep the headline.
         r.data = dataWith(currentStatus + R"(,"statusDismissal":{"state":"blocked","asOf":"2025-03-01"})");
     },
     [](const ThreadTrack& t) { expectHeadline(t, "Waiting on legal"); }},
    {"dismissal without asOf", [](ThreadRecord& r) {
         // A missing asOf is not a wildcard: it differs from the status's value.
         r.data = dataWith(currentStatus + R"(,"statusDismissal":{"state":"blocked"})");
     },
     [](const ThreadTrack& t) { expectHeadline(t, "Waiting on legal"); }},
    {"neither has state nor asOf",
     [](ThreadRecord& r) {
         // Missing on both sides counts as equal, so this empty dismissal matches and hides the
         // headline.
         r.data = R"({"currentStatus":{"headline":"New reply"},"statusDismissal":{}})";
     },
     [](const ThreadTrack& t) { expectHeadline(t, std::nullopt); }},
    {"dismissal that is not an object",
     [](ThreadRecord& r) { r.data = dataWith(currentStatus + R"(,"statusDismissal":"blocked")"); },
     [](const ThreadTrack& t) { expectHeadline(t, "Waiting on legal"); }},
};

} // namespace

TEST(ThreadTrackTest, RowsBecomeTracks)
{
    const Calendar calendar;
    for (const RowCase& rowCase : rowCases) {
        SCOPED_TRACE(rowCase.name);
        ThreadRecord record = baseRecord();
        rowCase.change(record);
        rowCase.check(ThreadTrack::fromRecord(record, 3, calendar.value));
    }
}

TEST(ThreadTrackTest, DetailBecomesTrackWithDefaults)
{
    const Calendar calendar;
    ThreadDetailResponse detail;
    detail.id = "T9";
    detail.subject = "Offsite";
    detail.memoryCount = 12;
    detail.ttsStatus = "ready";
    detail.isFavorite = true;
    detail.listSection = ThreadListSection::resolved;
    const ThreadTrack track = ThreadTrack::fromDetail(detail, calendar.value);

    EXPECT_EQ(track.id, "T9");
    EXPECT_EQ(track.title, "Offsite");
    EXPECT_EQ(track.summary, "");
    // No creation time gives an empty text here, whereas a row with an unreadable one is dated by
    // the clock.
    EXPECT_EQ(track.timestamp, "");
    EXPECT_EQ(track.memoryCount, 12);
    EXPECT_EQ(track.ttsStatus, "ready");
    EXPECT_TRUE(track.isFavorite);
    // The detail says resolved, yet fromDetail() leaves the track at other, so the section has to
    // come from elsewhere.
    EXPECT_EQ(track.section, ThreadListSection::other);
    expectIcon(track, defaultIcon);

    detail.summary = "Venue booked";
    detail.createdAt = now - std::chrono::hours(24);
    const ThreadTrack dated = ThreadTrack::fromDetail(detail, calendar.value);
    EXPECT_EQ(dated.summary, "Venue booked");
    EXPECT_EQ(dated.timestamp, "Yesterday · 3:05 PM");
}

TEST(ThreadTrackTest, TimestampTexts)
{
    using std::chrono::hours;
    using std::chrono::minutes;
    const Calendar calendar;
    ThreadTrackCalendar tokyo = calendar.value;
    tokyo.zone = QTimeZone(QByteArrayLiteral("Asia/Tokyo"));
    ThreadTrackCalendar german = calendar.value;
    german.locale = QLocale(QLocale::German, QLocale::Germany);
    struct Case {
        const char* name;
        std::optional<Timestamp> date;
        // Held by reference, so calendar, tokyo and german must outlive the table.
        const ThreadTrackCalendar& in;
        QString text;
    };
    // From 15:05, going back 15 h 5 min lands on 00:00 today and one minute more on 23:59
    // yesterday. Older dates show month and day without a year, so a date a year back reads like a
    // recent one. Ten hours back is 05:05 UTC, which is 14:05 in Tokyo.
    const std::vector<Case> cases{
        {"no date", std::nullopt, calendar.value, ""},
        {"earlier today", now - hours(6), calendar.value, "Today · 9:05 AM"},
        {"start of today", now - hours(15) - minutes(5), calendar.value, "Today · 12:00 AM"},
        {"just before midnight", now - hours(15) - minutes(6), calendar.value, "Yesterday · 11:59 PM"},
        {"two days ago", now - hours(48), calendar.value, "Mar 3"},
        {"last year", now - hours(24 * 365), calendar.value, "Mar 5"},
        // 00:05 on the 6th in Tokyo: the UTC morning of the 5th is Tokyo's yesterday.
        {"month in the user's language", now - hours(48), german, "März 3"},
        {"in the user's time zone", now - hours(10), tokyo, "Yesterday · 2:05 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(threadTrackTimestamp(c.date, c.in), c.text);
    }
}

TEST(ThreadTrackTest, SymbolAvailability)
{
    EXPECT_TRUE(isAvailableSymbol("calendar"));
    EXPECT_TRUE(isAvailableSymbol("calendar")); // answered from the cache
    EXPECT_FALSE(isAvailableSymbol(""));
    EXPECT_FALSE(isAvailableSymbol("no.such.symbol"));
    // Eight letters and 57 spaces make 65 characters. The lookup does not accept the padded name,
    // so the conversion has to trim first.
    EXPECT_FALSE(isAvailableSymbol("calendar" + QString(57, ' ')));
}

TEST(ThreadTrackTest, IconColoursAreStableByName)
{
    // The colours are derived from the name, so they are pinned here: a change to the derivation
    // would recolour existing icons.
    const ThreadIconStyle star = threadIconStyle(QString("star"));
    EXPECT_EQ(star.color, QColor(234, 88, 12));
    EXPECT_EQ(star.background, QColor(255, 247, 237));
    // The empty name hashes to the offset basis alone.
    EXPECT_EQ(threadIconStyle(QString()).background, QColor(245, 245, 244));
}

TEST(ThreadTrackTest, EqualityCoversPlayerFields)
{
    const Calendar calendar;
    const ThreadTrack track = ThreadTrack::fromRecord(baseRecord(), 0, calendar.value);
    ThreadTrack longer = track;
    EXPECT_EQ(longer, track);
    // durationSeconds alone differs. The cache tests compare whole tracks with this operator, so a
    // field it skipped could go stale there unseen.
    longer.durationSeconds = 42;
    EXPECT_NE(longer, track);
}
