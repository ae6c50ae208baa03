#include "api/models/APIDailyDigest.h"
#include "home/DigestDate.h"
#include "home/views/MacDigestRow.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using Sections = APIDailyDigestSections;

Sections::Owed owed(const char* title, std::optional<QString> reason = std::nullopt)
{
    Sections::Owed entry;
    entry.title = QString::fromUtf8(title);
    entry.reason = std::move(reason);
    return entry;
}

Sections::Waiting waiting(std::optional<QString> reason = std::nullopt)
{
    Sections::Waiting entry;
    entry.reason = std::move(reason);
    return entry;
}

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
    Sections full;
    full.owed = {owed("a"), owed("b"), owed("c")};
    full.work = {work("Billing revamp", false)};
    full.waiting = {waiting(), waiting()};
    full.confirm = {confirm()};
    Sections changes;
    changes.owed = {owed("a", changed), owed("b", nudge)};
    changes.waiting = {waiting(changed)};
    changes.work = {work("Search index", true)};
    Sections quietOnly;
    quietOnly.waiting = {waiting(nudge), waiting(QStringLiteral("nudge3"))};
    Sections emptyReason;
    emptyReason.confirm = {confirm(QString())};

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
    EXPECT_EQ(digestOf(changes).changedCount(), 2);
    EXPECT_EQ(digestOf(changes).quietCount(), 1);
}

TEST(DigestTextTest, DayLabelsAreEnglishAndLeaveOtherTextsAlone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-05", "Tue, Mar 5"},
        {"2024-3-5", "2024-3-5"},
        {"2024/03/05", "2024/03/05"},
        {"today", "today"},
        {"2024-02-30", "2024-02-30"},
    };
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& [text, label] : cases)
        EXPECT_EQ(DigestDate::shortLabel(QString::fromUtf8(text)), QString::fromUtf8(label)) << text;
    QLocale::setDefault(before);

    APIDailyDigest digest = digestOf({});
    digest.revisedAt = QStringLiteral("soon");
    EXPECT_EQ(MacDigestRow::timeText(digest), "Tue, Mar 5");
    digest.revisedAt = QStringLiteral("2024-03-05 09:05:00.000");
    EXPECT_FALSE(MacDigestRow::timeText(digest).contains(QStringLiteral("Mar")));
    // The time has no seconds in any locale, the "C" locale of a bare session too.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        const QString time = MacDigestRow::timeText(digest);
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d:\\d\\d:\\d\\d")).match(time).hasMatch())
            << time.toStdString() << " in " << locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

} // namespace
