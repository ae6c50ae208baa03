/*
 * Builds the Markdown text of a memory's summary and decides whether a transcript is long enough
 * to summarise. Non-empty blocks are collected in a list and joined at the end, so a missing part
 * leaves no stray blank lines. Numbering starts again at 1 in each section.
 */
#include "memories/MemorySummaryMarkdown.h"

#include "core/Graphemes.h"

#include <QStringList>

namespace keldra {

namespace {

constexpr int shortestSummarizableTranscript = 140;

// "### Title", a blank line, then the items numbered from 1; an item's further lines are indented
// under its first.
QString summaryListSection(const QString& title, const std::vector<QString>& items)
{
    QStringList lines;
    int number = 0;
    for (const QString& item : items) {
        // Splitting without skipping empty parts yields at least one piece, so first() is valid
        // even for a blank item, which becomes "1. " with no text.
        const QStringList parts = item.trimmed().split(u'\n');
        QString entry = QString::number(++number) + QStringLiteral(". ") + parts.first();
        for (qsizetype i = 1; i < parts.size(); ++i)
            entry += QStringLiteral("\n   ") + parts.at(i);
        lines.append(entry);
    }
    return QStringLiteral("### ") + title + QStringLiteral("\n\n") + lines.join(u'\n');
}

void addSummaryList(QStringList& parts, const QString& title, const std::optional<std::vector<QString>>& items)
{
    // An absent list and an empty one are treated alike: no heading is written without items under
    // it.
    if (items && !items->empty())
        parts.append(summaryListSection(title, *items));
}

} // namespace

QString memorySummaryMarkdown(const MemorySummary& summary, const std::vector<MemorySummaryListSection>& templateSections,
                              const std::vector<QString>& relatedTopics)
{
    QStringList parts;
    const QString text = summary.text.value_or(QString()).trimmed();
    if (!text.isEmpty())
        parts.append(text);
    addSummaryList(parts, QStringLiteral("Key points"), summary.mainPoints);
    for (const auto& [title, items] : templateSections)
        addSummaryList(parts, title, items);
    addSummaryList(parts, QStringLiteral("Follow Up"), summary.followUp);
    if (!relatedTopics.empty()) {
        QStringList topics;
        for (const QString& topic : relatedTopics)
            topics.append(QStringLiteral("- ") + topic);
        parts.append(QStringLiteral("### Related topics\n\n") + topics.join(u'\n'));
    }
    return parts.join(QStringLiteral("\n\n"));
}

bool memoryTranscriptTooShort(const QString& transcriptText)
{
    // The count comes from characterCount, not from QString::size(), which counts UTF-16 units. A
    // count of 139 is too short and 140 is not.
    const int length = characterCount(transcriptText);
    return length >= 1 && length < shortestSummarizableTranscript;
}

} // namespace keldra
