/*
 * Finds by binary search how much of a text fits with an ellipsis, then steps back to a character
 * boundary; elided() supplies a measured width as the test.
 */
#include "ui/Ellipsis.h"

#include "core/Graphemes.h"

namespace keldra::Ellipsis {

QString mark()
{
    return QString(QChar(0x2026));
}

bool isLineBreak(QChar character)
{
    return character == u'\n' || character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
}

QString oneLine(QString rest)
{
    for (QChar& character : rest)
        if (isLineBreak(character))
            character = u' ';
    return rest;
}

Cut cut(const QString& text, const std::function<bool(qsizetype length, bool ellipsis)>& fits)
{
    if (fits(text.size(), false))
        return {text.size(), false};
    qsizetype fitting = 0;
    // A length of 0 is assumed to fit and is never tested, so a width too small for anything still
    // gives the bare ellipsis.
    qsizetype over = text.size() + 1;
    while (over - fitting > 1) {
        const qsizetype middle = (fitting + over) / 2;
        (fits(middle, true) ? fitting : over) = middle;
    }
    // Stepping back only shortens the start, so it still fits by the rule on `fits`.
    while (fitting > 0 && !isCharacterBoundary(text, fitting))
        --fitting;
    return {fitting, true};
}

QString elided(const QString& text, qreal width, const std::function<qreal(const QString&)>& measure)
{
    const Cut shown = cut(text, [&](qsizetype length, bool ellipsis) {
        return measure(ellipsis ? text.left(length) + mark() : text.left(length)) <= width;
    });
    return shown.ellipsis ? text.left(shown.kept) + mark() : text;
}

} // namespace keldra::Ellipsis
