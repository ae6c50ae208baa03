// The digest's opening paragraphs, told as an inventory or as changes since the last digest.

#include "api/models/APIDailyDigest.h"

#include "api/models/DigestText.h"

#include <algorithm>

namespace keldra {

namespace {

using namespace DigestText;
using Owed = APIDailyDigestSections::Owed;

// An absent reason compares unequal to the text, so an entry without one never counts as changed.
bool isChanged(const std::optional<QString>& reason)
{
    return reason == QStringLiteral("changed");
}

// Matches the two nudge reasons, which put an entry in the "gone quiet" paragraph instead of among
// the changes. An entry has one reason, so it cannot fall under both.
bool isQuietReason(const std::optional<QString>& reason)
{
    return reason == QStringLiteral("nudge3") || reason == QStringLiteral("nudge7");
}

// Overdue wins: the two are never both said.
QString dueClause(const std::vector<const Owed*>& owed)
{
    // Counts by exact text. An entry whose due is absent or holds another word matches neither
    // count and adds nothing to the clause.
    const auto count = [&owed](const char* due) {
        return std::count_if(owed.begin(), owed.end(), [due](const Owed* entry) { return entry->due == QLatin1String(due); });
    };
    // The order of the two checks decides: with one overdue entry and three due today, only the
    // overdue one is mentioned.
    if (const qint64 overdue = count("overdue"); overdue >= 1)
        return QStringLiteral(", ") + numberWord(overdue) + QStringLiteral(" overdue");
    if (const qint64 today = count("today"); today >= 1)
        return QStringLiteral(", ") + numberWord(today) + QStringLiteral(" due today");
    return {};
}

// Starts with a space because the caller has already closed the previous sentence with a full
// stop. The Thread's subject is left out when empty, so the text never ends in a dangling ", on ".
QString firstClause(const Owed& first)
{
    QString text = QStringLiteral(" First: ") + first.title;
    if (!first.threadSubject.isEmpty())
        text += QStringLiteral(", on ") + first.threadSubject;
    return text + QLatin1Char('.');
}

// Keeps the order of the entries, so the front of the result is the first match. A null filter
// keeps all of them. The pointers lead into the given vector and hold only while it lives
// unchanged.
std::vector<const Owed*> owedWhere(const std::vector<Owed>& owed, bool (*keep)(const std::optional<QString>&))
{
    std::vector<const Owed*> kept;
    for (const Owed& entry : owed)
        if (!keep || keep(entry.reason))
            kept.push_back(&entry);
    return kept;
}

// Waits of 3 days, none given and 8 days yield "; the longest for" with 8. Entries without days
// are passed over, and a longest wait below one day yields no clause.
QString longestWaitClause(const std::vector<APIDailyDigestSections::Waiting>& waiting)
{
    std::optional<qint64> longest;
    for (const auto& entry : waiting)
        if (entry.days && (!longest || *entry.days > *longest))
            longest = entry.days;
    if (!longest || *longest < 1)
        return {};
    // The wording follows the number of waiting entries, not the number that carry days: a sole
    // entry needs no "longest".
    return (waiting.size() == 1 ? QStringLiteral(", for ") : QStringLiteral("; the longest for ")) +
           countPhrase(*longest, QStringLiteral("day"), QStringLiteral("days"));
}

QString answerParagraph(qint64 count)
{
    return capitalized(countPhrase(count, QStringLiteral("thing needs"), QStringLiteral("things need"))) +
           QStringLiteral(" your answer.");
}

// Works for any entry type with an optional reason; used for the waiting and confirm sections. The
// owed section goes through owedWhere instead, because its entries are needed as well as their
// count.
template <typename Entry>
qint64 changedIn(const std::vector<Entry>& entries)
{
    return std::count_if(entries.begin(), entries.end(), [](const Entry& entry) { return isChanged(entry.reason); });
}

} // namespace

// Chooses one of three tellings: the quiet sentence, the changes, or the full inventory. The quiet
// flag is tested first and hides whatever the sections hold.
QStringList APIDailyDigest::briefParagraphs() const
{
    if (quiet)
        return {QStringLiteral("A quiet day. Nothing new reached your Threads, and none of your linked work moved.")};
    if (hasReasons())
        return changeParagraphs();
    QStringList paragraphs;
    // The count guards the call to front(), which is undefined on an empty vector.
    if (const auto n = static_cast<qint64>(sections.owed.size()); n >= 1)
        paragraphs << QStringLiteral("You have ") + countPhrase(n, QStringLiteral("thing"), QStringLiteral("things")) +
                          QStringLiteral(" to do") + dueClause(owedWhere(sections.owed, nullptr)) + QLatin1Char('.') +
                          firstClause(sections.owed.front());
    else
        paragraphs << QStringLiteral("Nothing is owed today.");
    if (const auto w = static_cast<qint64>(sections.waiting.size()); w >= 1)
        paragraphs << capitalized(countPhrase(w, QStringLiteral("Thread is"), QStringLiteral("Threads are"))) +
                          QStringLiteral(" waiting on others") + longestWaitClause(sections.waiting) + QLatin1Char('.');
    if (!sections.work.empty())
        paragraphs << workParagraph(sections.work);
    if (const auto k = static_cast<qint64>(sections.confirm.size()); k >= 1)
        paragraphs << answerParagraph(k);
    return paragraphs;
}

// Tells only what carries a reason, apart from the work section. Each paragraph is added only when
// it has something to count, in the order owed, waiting, work, confirm, gone quiet.
QStringList APIDailyDigest::changeParagraphs() const
{
    QStringList paragraphs;
    // The due clause and the "First:" entry are taken from the changed entries alone, so an
    // unchanged overdue entry is not mentioned here.
    if (const std::vector<const Owed*> changedOwed = owedWhere(sections.owed, isChanged); !changedOwed.empty()) {
        const auto c = static_cast<qint64>(changedOwed.size());
        paragraphs << capitalized(countPhrase(c, QStringLiteral("thing"), QStringLiteral("things"))) +
                          QStringLiteral(" to do ") + (c == 1 ? QStringLiteral("has") : QStringLiteral("have")) +
                          QStringLiteral(" news") + dueClause(changedOwed) + QLatin1Char('.') +
                          firstClause(*changedOwed.front());
    }
    if (const qint64 w = changedIn(sections.waiting); w >= 1)
        paragraphs << capitalized(countPhrase(w, QStringLiteral("Thread you are waiting on has"),
                                              QStringLiteral("Threads you are waiting on have"))) +
                          QStringLiteral(" moved.");
    // Work entries have no reason to filter by, so the whole section is passed on, as in the
    // inventory.
    if (!sections.work.empty())
        paragraphs << workParagraph(sections.work);
    if (const qint64 k = changedIn(sections.confirm); k >= 1)
        paragraphs << answerParagraph(k);
    // Titles are gathered from owed and then confirm, and their number opens the sentence, so
    // count and list always agree.
    QStringList quietTitles;
    for (const auto& entry : sections.owed)
        if (isQuietReason(entry.reason))
            quietTitles << entry.title;
    for (const auto& entry : sections.confirm)
        if (isQuietReason(entry.reason))
            quietTitles << entry.title;
    if (!quietTitles.isEmpty())
        paragraphs << capitalized(countPhrase(quietTitles.size(), QStringLiteral("thing has"), QStringLiteral("things have"))) +
                          QStringLiteral(" gone quiet: ") + naturalList(quietTitles) + QLatin1Char('.');
    // Reached when reasons exist but none produced a paragraph, so the caller never gets an empty
    // list.
    if (paragraphs.isEmpty())
        paragraphs << QStringLiteral("Nothing new since the last digest.");
    return paragraphs;
}

} // namespace keldra
