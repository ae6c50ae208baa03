/*
 * Turns digest data into short English phrases. Work entries flow from workParagraph to
 * workSentence, which shortens each finished item with clause and joins the results with
 * naturalList, while numbers pass through countPhrase and numberWord. The remaining functions map
 * a date, a reason or a change kind to display text. Nothing here keeps state between calls, and
 * unknown input yields a neutral fallback or none instead of an error.
 */
#include "DigestText.h"

#include "core/Graphemes.h"
#include "platform/DateFormatter.h"

#include <QDate>
#include <QRegularExpression>

#include <array>

namespace keldra::DigestText {

namespace {

constexpr int clauseLimit = 70;

QString trimmedHorizontally(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Tabs and the space separators: line breaks of every kind (form feed, U+2028 too) stay.
    const auto horizontal = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (start < end && horizontal(text[start]))
        ++start;
    while (end > start && horizontal(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Text over the limit is cut back to the last space inside its first 70 characters, so no word is
// left half shown. A first word longer than that has no space to cut at and is split.
QString cutToLimit(const QString& text)
{
    if (characterCount(text) <= clauseLimit)
        return text;
    QString kept = leadingCharacters(text, clauseLimit);
    if (const qsizetype space = kept.lastIndexOf(QLatin1Char(' ')); space >= 0)
        kept = kept.left(space);
    return kept + QChar(0x2026);
}

// Picks the sentence by what the entry offers, finished items first, then shipped, then progress.
// Items that clause reduces to nothing are skipped, so a list holding only such items counts as
// empty.
QString workSentence(const APIDailyDigestSections::Work& entry)
{
    QStringList finished;
    for (const QString& item : entry.finished.value_or(std::vector<QString>{}))
        if (QString cleaned = clause(item); !cleaned.isEmpty())
            finished << cleaned;
    const auto& progress = entry.progress;
    if (!finished.isEmpty()) {
        // Giving arg both strings at once fills the two places in a single pass, so a "%2" inside
        // a title is kept as text. Chained calls would replace it.
        if (entry.shipped)
            return QStringLiteral("On %1 you finished it with %2.").arg(entry.title, naturalList(finished));
        QString sentence = QStringLiteral("On %1 you finished %2.").arg(entry.title, naturalList(finished));
        if (progress)
            sentence += QStringLiteral(" It is at %1 of %2.").arg(progress->done).arg(progress->total);
        return sentence;
    }
    if (entry.shipped)
        return entry.title + QStringLiteral(" is finished.");
    if (!progress)
        return entry.title + QStringLiteral(" moved.");
    QString delta;
    // A delta of zero or less is left out. With 3 of 5 done and a delta of 2 the sentence ends
    // "moved to 3 of 5, two tasks since the last digest."
    if (entry.doneDelta && *entry.doneDelta >= 1)
        delta = QStringLiteral(", ") + countPhrase(*entry.doneDelta, QStringLiteral("task"), QStringLiteral("tasks")) +
                QStringLiteral(" since the last digest");
    return entry.title + QStringLiteral(" moved to %1 of %2").arg(progress->done).arg(progress->total) + delta + u'.';
}

} // namespace

QString numberWord(qint64 number)
{
    static const std::array<const char*, 10> words{
        "no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    if (number >= 0 && number < static_cast<qint64>(words.size()))
        return QString::fromLatin1(words[static_cast<std::size_t>(number)]);
    return QString::number(number);
}

QString countPhrase(qint64 number, const QString& singular, const QString& plural)
{
    return numberWord(number) + QLatin1Char(' ') + (number == 1 ? singular : plural);
}

QString capitalized(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString naturalList(const QStringList& texts)
{
    // An empty list gives an empty string, because value(0) tolerates a missing element. From four
    // texts on, three are shown and the rest counted, so five end in "and two more".
    const qsizetype n = texts.size();
    if (n <= 1)
        return texts.value(0);
    if (n <= 3)
        return texts.mid(0, n - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + texts.last();
    return texts.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(", and ") + numberWord(n - 3) +
           QStringLiteral(" more");
}

// Order matters here: backticks and outer blanks go first so that the anchored label pattern can
// match at the start. "Fix: `Login` page (mobile)" becomes "Login page (mobile)" without its
// label, then "Login page" after the cut, then "login page".
QString clause(const QString& item)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z]+:\\s+"));
    QString text = item;
    text.remove(QLatin1Char('`'));
    text = trimmedHorizontally(text);
    if (const QRegularExpressionMatch match = label.match(text); match.hasMatch())
        text = text.mid(match.capturedLength());
    static const QRegularExpression stop(QStringLiteral("[,;(]"));
    if (const qsizetype cut = text.indexOf(stop); cut >= 0)
        text = text.left(cut);
    text = cutToLimit(trimmedHorizontally(text));
    // Only a capital followed by a small letter is lowered, so "API docs" keeps its capitals.
    if (text.size() >= 2 && text[0].isUpper() && text[1].isLower())
        text[0] = text[0].toLower();
    return text;
}

QString workParagraph(const std::vector<APIDailyDigestSections::Work>& work)
{
    QStringList sentences;
    // The first two entries get a sentence each and the rest are only counted. Three entries add
    // "One other piece of work moved too.", five add "Three other pieces of work moved too."
    for (std::size_t i = 0; i < work.size() && i < 2; ++i)
        sentences << workSentence(work[i]);
    if (work.size() >= 3)
        sentences << capitalized(countPhrase(static_cast<qint64>(work.size()) - 2, QStringLiteral("other piece"),
                                             QStringLiteral("other pieces"))) +
                         QStringLiteral(" of work moved too.");
    return sentences.join(QLatin1Char(' '));
}

QString dateTitle(const QString& localDate)
{
    // The whole text: "$" would also let a final line break through.
    static const QRegularExpression day(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    const QRegularExpressionMatch match = day.match(localDate);
    if (!match.hasMatch())
        return localDate;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Text of the right shape can still name no day, such as "2024-02-30".
    if (!date.isValid())
        return localDate;
    // Midnight is both built and formatted in UTC. Formatting it in a zone west of UTC would show
    // the day before.
    const Timestamp midnight{std::chrono::seconds(date.startOfDay(QTimeZone::utc()).toSecsSinceEpoch())};
    const QString title = date_formatter::format(midnight, QStringLiteral("EEEE, MMMM d"), QTimeZone::utc(),
                                                 QLocale(QStringLiteral("en_US_POSIX")));
    return title.isEmpty() ? localDate : title;
}

std::optional<QString> quietLabel(const std::optional<QString>& reason)
{
    if (reason == QStringLiteral("nudge3"))
        return QStringLiteral("3 days");
    if (reason == QStringLiteral("nudge7"))
        return QStringLiteral("A week");
    return std::nullopt;
}

// The kinds tested here are the same as in changeLabel, so a new kind needs a branch in both or it
// shows as a plain change in one of them.
QString changeSymbol(const QString& kind)
{
    if (kind == QLatin1String("email"))
        return QStringLiteral("envelope");
    if (kind == QLatin1String("meeting"))
        return QStringLiteral("person.2");
    if (kind == QLatin1String("update"))
        return QStringLiteral("text.bubble");
    if (kind == QLatin1String("work"))
        return QStringLiteral("hammer");
    return QStringLiteral("circle");
}

QString changeLabel(const QString& kind)
{
    if (kind == QLatin1String("email"))
        return QStringLiteral("Email");
    if (kind == QLatin1String("meeting"))
        return QStringLiteral("Meeting");
    if (kind == QLatin1String("update"))
        return QStringLiteral("Your update");
    if (kind == QLatin1String("work"))
        return QStringLiteral("Work");
    return QStringLiteral("Change");
}

} // namespace keldra::DigestText
