/*
 * Counts and cuts text by walking the grapheme boundaries that QTextBoundaryFinder reports.
 */
#include "core/Graphemes.h"

#include <QTextBoundaryFinder>

namespace keldra {

QString leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // A negative result means the text has ended. For "e", U+0301, "x" and a count of 1, the
        // first boundary is 2, so the accent stays with its letter.
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

bool isCharacterBoundary(const QString& text, qsizetype position)
{
    // Settles both ends and positions outside the text before the finder is asked.
    if (position <= 0 || position >= text.size())
        return position == 0 || position == text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace keldra
