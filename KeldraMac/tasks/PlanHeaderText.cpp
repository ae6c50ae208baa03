/*
 * Joins two header fields into one text and splits such a text back into two.
 */
#include "tasks/PlanHeaderText.h"

#include <QStringList>

namespace keldra {

namespace {

const QString blankLine = QStringLiteral("\n\n");

} // namespace

QString whyItMattersText(const EditablePlanHeader& header)
{
    QStringList parts;
    for (const QString& part : {header.importance.trimmed(), header.costOfInaction.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(blankLine);
}

std::pair<QString, QString> splitWhyItMatters(const QString& text)
{
    QStringList pieces;
    // Three line breaks leave one at the start of the next piece, which trimming removes; four
    // leave an empty piece, which is dropped. A, B and C as paragraphs give A, then B and C.
    for (const QString& piece : text.split(blankLine)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    if (pieces.isEmpty())
        return {};
    const QString importance = pieces.takeFirst();
    return {importance, pieces.join(blankLine)};
}

} // namespace keldra
