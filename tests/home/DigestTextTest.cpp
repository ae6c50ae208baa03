/*
 * Checks the texts and lists a daily digest yields: summary line, short label, opening paragraphs,
 * day labels, audio tracks, Threads to brief and the rows that carry changes. Small builder
 * functions set the fields a case needs and leave the rest at their defaults, and digestOf() wraps
 * the sections in a digest for 2024-03-05. The reasons on the entries decide the mode: without
 * any, the digest tells the whole day; with them, it tells what changed. Tests that switch the
 * default locale put the earlier one back, because the whole process shares it.
 */
#include "api/models/APIDailyDigest.h"
#include "api/models/DigestText.h"
#include "home/DigestDate.h"
#include "home/views/MacDigestRow.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using Sections = APIDailyDigestSections;

// Leaving the reason out is not the same as passing an empty one: an entry with an empty reason
// still makes the digest tell changes.
Sections::Owed owed(const char* title, std::optional<QString> reason = std::nullopt)
{
    Sections::Owed entry;
    entry.title = QString::fromUtf8(title);
    entry.reason = std::move(reason);
    return entry;
}

// Sets no title or days, which is enough for texts that merely count the waiting Threads.
Sections::Waiting waiting(std::optional<QString> reason = std::nullopt)
{
    Sections::Waiting entry;
    entry.reason = std::move(reason);
    return entry;
}

// Takes no reason; the shipped flag decides between "is finished" and "moved" in the summary.
Sections::Work work(const char* title, bool shipped)
{
    Sections::Work entry;
    entry.title = QString::fromUtf8(title);
    entry.shipped = shipped;
    return entry;
}

Sections::Confirm confirm(std::optional<QString> reason = std::nullopt)
{
    Sections::Confirm entry;
    entry.reason = std::move(reason);
    return entry;
}

// Takes the sections by value, so one set can serve several cases, as `full` does with and without
// the quiet flag.
APIDailyDigest digestOf(Sections sections, bool quiet = false)
{
    APIDailyDigest digest;
    digest.localDate = QStringLiteral("2024-03-05");
    digest.quiet = quiet;
    digest.sections = std::move(sections);
    return digest;
}

TEST(DigestTextTest, SummaryLineAndShortLabelTellTheDayInFullOrAsChanges)
{
    struct Case {
        const char* name;
        APIDailyDigest digest;
        QString summary;
        QString label;
    };
    const QString changed = QStringLiteral("changed");
    const QString nudge = QStringLiteral("nudge7");
    // No entry has a reason, so the summary goes through the whole day and the short label counts
    // the three owed entries.
    Sections full;
    full.owed = {owed("a"), owed("b"), owed("c")};
    full.work = {work("Billing revamp", false)};
    full.waiting = {waiting(), waiting()};
    full.confirm = {confirm()};
    // The two "changed" entries come from different sections and are added up as "Two things
    // updated"; the nudge is counted apart as gone quiet. The work entry is named but not counted.
    Sections changes;
    changes.owed = {owed("a", changed), owed("b", nudge)};
    changes.waiting = {waiting(changed)};
    changes.work = {work("Search index", true)};
    // Both nudge reasons count as gone quiet, so the two add up to one phrase.
    Sections quietOnly;
    quietOnly.waiting = {waiting(nudge), waiting(QStringLiteral("nudge3"))};
    // The reason is present but is neither a change nor a nudge. That gives the label "Nothing
    // new", where a digest with no entries says "Nothing owed".
    Sections emptyReason;
    emptyReason.confirm = {confirm(QString())};

    // The quiet flag replaces the summary line but not the short label: the last case has the same
    // sections as the first and still says "3 to do".
    const Case cases[] = {
        {"full", digestOf(full), "Three things to do, Billing revamp moved, two Threads waiting on others, one thing to answer.",
            "3 to do"},
        {"changes", digestOf(changes), "Two things updated, Search index is finished, one thing has gone quiet.",
            "2 updated"},
        // Only the parts marked so are capitalised, even when another comes first.
        {"gone quiet only", digestOf(quietOnly), "two things have gone quiet.", "2 quiet"},
        {"an empty reason still tells changes", digestOf(emptyReason), "Nothing new today.", "Nothing new"},
        {"nothing", digestOf({}), "Nothing new today.", "Nothing owed"},
        {"quiet day", digestOf(full, true), "A quiet day: nothing new.", "3 to do"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.digest.summaryLine(), c.summary);
        EXPECT_EQ(c.digest.shortLabel(), c.label);
    }
    // Owed and waiting give one change each, so 2; the shipped work adds nothing. The one quiet
    // entry is the owed nudge.
    EXPECT_EQ(digestOf(changes).changedCount(), 2);
    EXPECT_EQ(digestOf(changes).quietCount(), 1);
}

TEST(DigestTextTest, DayLabelsAreEnglishAndLeaveOtherTextsAlone)
{
    // Only a real day in the exact form gets a label; other texts come back untouched. February 30
    // has the form but is no day. The final line break matters because `$` in a pattern also
    // matches just before one.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-05", "Tue, Mar 5"},
        {"2024-3-5", "2024-3-5"},
        {"2024/03/05", "2024/03/05"},
        {"today", "today"},
        {"2024-02-30", "2024-02-30"},
        {"2024-03-05\n", "2024-03-05\n"},
    };
    const QLocale before;
    // Under a German default, labels that followed the locale would not come out in English.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& [text, label] : cases)
        EXPECT_EQ(DigestDate::shortLabel(QString::fromUtf8(text)), QString::fromUtf8(label)) << text;
    QLocale::setDefault(before);
    // Digits of another script match the form but read as no number.
    EXPECT_FALSE(DigestDate::components(QStringLiteral("\u0662\u0660\u0662\u0664-\u0660\u0663-\u0660\u0665")));
    // components() checks the form and reads the numbers, not the calendar, so month 13 comes
    // through. Whoever needs a real day has to check that as well, as shortLabel() does for
    // February 30.
    const auto parts = DigestDate::components(QStringLiteral("2024-13-31"));
    ASSERT_TRUE(parts);
    EXPECT_EQ(std::tuple(parts->year, parts->month, parts->day), std::tuple(2024, 13, 31));

    APIDailyDigest digest = digestOf({});
    // A revision time that cannot be read falls back to the digest's day label.
    digest.revisedAt = QStringLiteral("soon");
    EXPECT_EQ(MacDigestRow::timeText(digest), "Tue, Mar 5");
    // With a readable time the row shows the time of day in place of the date. The exact text
    // depends on locale and zone, so the test only rules out the month.
    digest.revisedAt = QStringLiteral("2024-03-05 09:05:00.000");
    EXPECT_FALSE(MacDigestRow::timeText(digest).contains(QStringLiteral("Mar")));
    // The time has no seconds in any locale, the "C" locale of a bare session too.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        // timeText() has to follow the default locale in force when it is called, so it is called
        // again after each switch.
        QLocale::setDefault(locale);
        const QString time = MacDigestRow::timeText(digest);
        // Looks for three groups of digits joined by colons: "09:05:00" would match through
        // "9:05:00", "09:05" would not.
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d:\\d\\d:\\d\\d")).match(time).hasMatch())
            << time.toStdString() << " in " << locale.name().toStdString();
    }
    QLocale::setDefault(before);
}


// An empty subject leaves out the "on ..." part of the sentence, as "First: x." shows in the case
// of twelve.
Sections::Owed owedOn(const char* title, const char* subject, std::optional<QString> due,
                      std::optional<QString> reason = std::nullopt)
{
    Sections::Owed entry = owed(title, std::move(reason));
    entry.threadSubject = QString::fromUtf8(subject);
    entry.due = std::move(due);
    return entry;
}

// A missing day count still counts as a waiting Thread but has no say in the longest wait: 9, 2
// and none give three Threads and nine days.
Sections::Waiting waitingFor(std::optional<qint64> days, std::optional<QString> reason = std::nullopt)
{
    Sections::Waiting entry = waiting(std::move(reason));
    entry.days = days;
    return entry;
}

// The delta is how many tasks were done since the last digest; along with 4 of 9, a delta of 2
// reads "two tasks since the last digest".
Sections::Work workWith(const char* title, bool shipped, std::optional<Sections::Work::Progress> progress,
                        std::optional<std::vector<QString>> finished = std::nullopt, std::optional<qint64> delta = std::nullopt)
{
    Sections::Work entry = work(title, shipped);
    entry.progress = progress;
    entry.finished = std::move(finished);
    entry.doneDelta = delta;
    return entry;
}

TEST(DigestTextTest, OpeningParagraphsTellTheDayInFullOrAsChanges)
{
    const QString changed = QStringLiteral("changed");
    const std::optional<QString> none;
    struct Case {
        const char* name;
        Sections sections;
        QStringList paragraphs;
        // Defaults to false, so the cases can leave it out; only the last one sets it.
        bool quiet = false;
    };
    Sections full;
    full.owed = {owedOn("Send the renewal quote", "Acme renewal", QStringLiteral("overdue")),
                 owedOn("b", "", QStringLiteral("today")), owedOn("c", "", QStringLiteral("today"))};
    full.waiting = {waitingFor(9), waitingFor(2), waitingFor(std::nullopt)};
    // The finished items are cleaned before they are listed: the backticks, the ", v2", the "Fix:"
    // and the bracketed end all go. The first two work entries get sentences of their own, and the
    // third is counted as "One other piece of work".
    full.work = {workWith("Billing revamp", true, std::nullopt,
                          std::vector<QString>{QStringLiteral("`Invoice export`"), QStringLiteral("Retry rules, v2"),
                                               QStringLiteral("Fix: the audit log (second pass)")}),
                 workWith("Search index", false, Sections::Work::Progress{4, 9}, std::nullopt, 2), work("Docs", false)};
    full.confirm = {confirm(), confirm()};
    // Covers the singular wording, and work that is not shipped yet has both finished items and
    // progress, so both are told.
    Sections oneWaiting;
    oneWaiting.waiting = {waitingFor(1)};
    oneWaiting.work = {workWith("Onboarding", false, Sections::Work::Progress{3, 5},
                                std::vector<QString>{QStringLiteral("The welcome email")})};
    // Nine is spelled out in the full case, while 12 is written in digits.
    Sections twelve;
    for (int i = 0; i < 12; ++i)
        twelve.owed.push_back(owedOn("x", "", none));
    // "First" means the first changed entry: "Old" stands before it but is a nudge, and the
    // overdue "Send the brief" comes later and is not moved up.
    Sections news;
    news.owed = {owedOn("Old", "", none, QStringLiteral("nudge3")),
                 owedOn("Send the renewal quote", "Acme renewal", QStringLiteral("today"), changed),
                 owedOn("Book the venue", "", none, QStringLiteral("nudge7")), owedOn("Reply to Dana", "", none, QStringLiteral("nudge3")),
                 owedOn("Send the brief", "", QStringLiteral("overdue"), changed)};
    // The waiting nudge is left out of the last sentence: the three things gone quiet are the owed
    // nudges.
    news.waiting = {waitingFor(3, changed), waitingFor(1, QStringLiteral("nudge7"))};
    news.confirm = {confirm(changed)};
    // The nudge puts the digest in the mode that tells changes, yet gives it nothing to say, so
    // the text speaks of the last digest and not of what is owed.
    Sections quietWaiting;
    quietWaiting.waiting = {waitingFor(2, QStringLiteral("nudge3"))};

    const Case cases[] = {
        {"full",
         full,
         {"You have three things to do, one overdue. First: Send the renewal quote, on Acme renewal.",
          "Three Threads are waiting on others; the longest for nine days.",
          "On Billing revamp you finished it with invoice export, retry rules and the audit log. Search index moved to 4 "
          "of 9, two tasks since the last digest. One other piece of work moved too.",
          "Two things need your answer."}},
        {"one waiting, unshipped work with items",
         oneWaiting,
         {"Nothing is owed today.", "One Thread is waiting on others, for one day.",
          "On Onboarding you finished the welcome email. It is at 3 of 5."}},
        {"digits from ten", twelve, {"You have 12 things to do. First: x."}},
        {"changes",
         news,
         {"Two things to do have news, one overdue. First: Send the renewal quote, on Acme renewal.",
          "One Thread you are waiting on has moved.", "One thing needs your answer.",
          "Three things have gone quiet: Old, Book the venue and Reply to Dana."}},
        {"quiet waiting entries are not listed", quietWaiting, {"Nothing new since the last digest."}},
        {"nothing", {}, {"Nothing is owed today."}},
        {"quiet day", full, {"A quiet day. Nothing new reached your Threads, and none of your linked work moved."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole lists also checks the number and order of the paragraphs; a quiet day
        // must collapse to a single one.
        EXPECT_EQ(digestOf(c.sections, c.quiet).briefParagraphs(), c.paragraphs);
    }
}

TEST(DigestTextTest, FinishedItemsBecomeShortClausesAndListsEndInACount)
{
    // 18 words of five characters make 90. The clause is cut after a whole word: 14 words with
    // their spaces take 69 characters, and the ellipsis makes 70, the same length at which the
    // next text still stands uncut.
    const QString ninety = QString(QStringLiteral("word ")).repeated(18);
    const QString seventy = QString(QLatin1Char('a')).repeated(70);
    // A leading label goes only when a space follows its colon, brackets go with their contents,
    // and a semicolon ends the clause. The first letter becomes small, except in a word such as
    // "API". An item that is wholly in brackets leaves nothing. Tabs, no-break and ideographic
    // spaces are trimmed, but a line separator or form feed stays, and then the first character is
    // not the S, which keeps its capital.
    const std::pair<QString, QString> clauses[] = {
        {QStringLiteral("Fix: Update the parser (second pass)"), QStringLiteral("update the parser")},
        {QStringLiteral("  `API` limits; later"), QStringLiteral("API limits")},
        {QStringLiteral("Label:no space"), QStringLiteral("label:no space")},
        {seventy, seventy},
        {ninety, QString(QStringLiteral("word ")).repeated(14).trimmed() + QChar(0x2026)},
        {QStringLiteral("(all in brackets)"), QString()},
        {QStringLiteral("\t\u00A0Ship it\u3000"), QStringLiteral("ship it")},
        {QStringLiteral("\u2028Ship it\f"), QStringLiteral("\u2028Ship it\f")},
    };
    for (const auto& [item, clause] : clauses)
        EXPECT_EQ(DigestText::clause(item), clause) << item.toStdString();

    EXPECT_EQ(DigestText::naturalList({"a", "b", "c"}), "a, b and c");
    // The first three items are named and the rest counted: five items leave two.
    EXPECT_EQ(DigestText::naturalList({"a", "b", "c", "d", "e"}), "a, b, c, and two more");
    // Items that all clean to nothing tell the entry as though it had none.
    EXPECT_EQ(DigestText::workParagraph({workWith("Docs", true, std::nullopt, std::vector<QString>{QStringLiteral("(x)")})}),
              "Docs is finished.");
    // Two entries are told and two counted, so the closing sentence takes the plural.
    EXPECT_EQ(DigestText::workParagraph({work("a", false), work("b", false), work("c", false), work("d", false)}),
              "a moved. b moved. Two other pieces of work moved too.");
    // A title is told as it stands, even one that looks like a placeholder.
    EXPECT_EQ(DigestText::workParagraph({workWith("Cut %2 of %1", false, Sections::Work::Progress{4, 9}, std::nullopt, 2)}),
              "Cut %2 of %1 moved to 4 of 9, two tasks since the last digest.");
}

TEST(DigestTextTest, DayTitlesAndStepsStayOnTheCalendarDay)
{
    const QByteArray zone = qgetenv("TZ");
    // In these zones arithmetic on local times can go astray: Apia once left out a whole day, and
    // Santiago changes its clocks at midnight. Stepping on the bare date gives the same answer
    // everywhere.
    for (const char* tz : {"Pacific/Apia", "America/Santiago", "Europe/Berlin"}) {
        SCOPED_TRACE(tz);
        qputenv("TZ", tz);
        EXPECT_EQ(DigestText::dateTitle(QStringLiteral("2024-03-05")), "Tuesday, March 5");
        // 2024 is a leap year, so the day before March 1 is February 29; the next step crosses a
        // year's end.
        EXPECT_EQ(DigestDate::shifted(QStringLiteral("2024-03-01"), -1), "2024-02-29");
        EXPECT_EQ(DigestDate::shifted(QStringLiteral("2023-12-31"), 1), "2024-01-01");
        EXPECT_EQ(DigestDate::shifted(QStringLiteral("2011-12-29"), 1), "2011-12-30") << "the day Apia skipped";
    }
    qputenv("TZ", zone);
    // Both functions hand back a text that is not in the form, so callers can show the result
    // without checking it.
    for (const char* text : {"2024-3-5", "today", "x", "2024-03-05\n"}) {
        EXPECT_EQ(DigestText::dateTitle(QString::fromUtf8(text)), text);
        EXPECT_EQ(DigestDate::shifted(QString::fromUtf8(text), 1), text);
    }
    EXPECT_EQ(DigestText::quietLabel(QStringLiteral("nudge3")), "3 days");
    EXPECT_EQ(DigestText::quietLabel(QStringLiteral("nudge7")), "A week");
    // A reason that is not a nudge has no quiet label, told as nullopt and not as an empty text.
    EXPECT_EQ(DigestText::quietLabel(QStringLiteral("changed")), std::nullopt);
    EXPECT_EQ(DigestText::changeSymbol(QStringLiteral("Email")), "circle");
    EXPECT_EQ(DigestText::changeLabel(QStringLiteral("update")), "Your update");
}

// The key fills the first two fields. Without a url the part has no audio address, and such a part
// gives no track even when its status is ready.
APIDailyDigest::Audio::Part part(const char* key, const char* status, std::optional<QString> url,
                                 std::optional<QString> threadRef = std::nullopt)
{
    return {QString::fromUtf8(key), QString::fromUtf8(key), std::move(threadRef), QString::fromUtf8(status), std::move(url),
            std::nullopt};
}

TEST(DigestTextTest, TracksTakeOnlyReadyWebAudioAndThreadsComeOncePerId)
{
    APIDailyDigest digest = digestOf({});
    // Two states must both be ready, the whole audio's and the part's own. Setting this one to
    // "pending" further down removes every track, though the parts are unchanged.
    digest.audio.status = QStringLiteral("ready");
    digest.audio.parts = std::vector{
        part("intro", "ready", QStringLiteral("https://audio.example/intro.mp3"), QStringLiteral("thread:")),
        part("owed", "ready", QStringLiteral("http://127.0.0.1:9/a.wav"), QStringLiteral("thread:t1")),
        part("mail", "ready", QStringLiteral("https://audio.example/m.mp3"), QStringLiteral("email:42")),
        part("later", "pending", QStringLiteral("https://audio.example/later.mp3")),
        // The media framework would open these as they stand.
        part("local", "ready", QStringLiteral("file:///etc/passwd")),
        part("share", "ready", QStringLiteral("smb://server/share/a.wav")),
        part("bare", "ready", QStringLiteral("not a url")),
        part("missing", "ready", std::nullopt),
    };
    std::vector<QString> ids;
    for (const DailyDigestTrack& track : digest.tracks())
        ids.push_back(track.id);
    EXPECT_EQ(ids, (std::vector<QString>{"intro", "owed", "mail"}));
    // A reference that names no Thread costs the track its link, not its place: "thread:" alone
    // and "email:42" both stay playable.
    EXPECT_EQ(digest.tracks()[0].threadId, std::nullopt);
    EXPECT_EQ(digest.tracks()[1].threadId, "t1");
    EXPECT_EQ(digest.tracks()[2].threadId, std::nullopt);
    digest.audio.status = QStringLiteral("pending");
    EXPECT_TRUE(digest.tracks().empty());

    // The first two rows share a Thread, so it is listed once, with the first row's subject
    // "Acme". The third has no subject, and its title "Third" takes that place.
    digest.sections.owed = {owedOn("First", "Acme", std::nullopt), owedOn("Second", "", std::nullopt), owedOn("Third", "", std::nullopt)};
    digest.sections.owed[0].threadRef = QStringLiteral("thread:a");
    digest.sections.owed[1].threadRef = QStringLiteral("thread:a");
    digest.sections.owed[2].threadRef = QStringLiteral("thread:b");
    EXPECT_EQ(digest.briefingThreads(), (std::vector<BriefingThread>{{"a", "Acme"}, {"b", "Third"}}));
}

TEST(DigestTextTest, ChangesHangUnderTheFirstRowOfTheirThread)
{
    Sections sections;
    sections.owed = {owed("o")};
    sections.owed[0].threadRef = QStringLiteral("thread:x");
    sections.waiting = {waiting(), waiting()};
    sections.waiting[1].threadRef = QStringLiteral("thread:a");
    sections.stale = {Sections::Stale{"w", "s", "thread:a", "", std::nullopt}};
    const Sections::Change change{QStringLiteral("email"), QStringLiteral("Hi"), std::nullopt, QStringLiteral("2024-03-05T09:00:00Z")};
    EXPECT_TRUE(digestOf(sections).changeAnchors().empty()) << "no changes at all";
    // Thread x has an empty list of changes and so gets no anchor, though an owed row names it.
    sections.changes = std::map<QString, std::vector<Sections::Change>>{{"thread:a", {change, change}}, {"thread:x", {}}};
    // An anchor is the section's name and the entry's index from zero, so "waiting:1" is the
    // second waiting row. The stale row has the same Thread but comes later and gets nothing.
    EXPECT_EQ(digestOf(sections).changeAnchors(), (std::map<QString, QString>{{"thread:a", "waiting:1"}}));
}

} // namespace

namespace {

// The row shows at most three lines of the summary; one that runs on ends its third with "…".
TEST(DigestTextTest, TheRowsSummaryEndsItsThirdLineWithAnEllipsisWhenItRunsOn)
{
    Sections longer;
    // The bytes behind constData() last until the end of this statement, which is long enough
    // because work() turns them into a QString at once.
    longer.work = {work(QString(QStringLiteral("Billing revamp and the audit log ")).repeated(12).toUtf8().constData(), false)};
    const MacDigestRow running(digestOf(longer), true, false);
    const QStringList lines = running.summaryLines(180);
    // Also guards last() and first(), which need a list that is not empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    EXPECT_FALSE(lines.first().endsWith(QChar(0x2026)));

    // The short text fits on one line at this width, so the list has a single entry and no
    // ellipsis.
    const MacDigestRow fitting(digestOf({}), true, false);
    EXPECT_EQ(fitting.summaryLines(400), QStringList{QStringLiteral("Nothing new today.")});
}

} // namespace
