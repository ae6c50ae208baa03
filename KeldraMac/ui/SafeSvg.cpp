/*
 * Edits SVG text with regular expressions: it first removes a DOCTYPE that has an internal subset,
 * then takes href attributes out of image tags unless the value starts with "data:". The remaining
 * text is copied as it stands.
 */
#include "ui/SafeSvg.h"

#include <QRegularExpression>

namespace keldra {

namespace {

QString withoutForeignImageLinks(const QString& svg)
{
    // Quoted values are matched whole, so a ">" inside one does not end the tag.
    static const QRegularExpression image(QStringLiteral("<(?:[\\w.-]+:)?image\\b(?:[^>\"']|\"[^\"]*\"|'[^']*')*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link(
        QStringLiteral("(?<![\\w.:-])(?:[\\w.-]+:)?href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"), QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype copied = 0;
    for (auto tags = image.globalMatch(svg); tags.hasNext();) {
        const auto tag = tags.next();
        QString element = tag.captured();
        for (qsizetype at = 0;;) {
            const auto found = link.match(element, at);
            if (!found.hasMatch())
                break;
            // The first group holds a double-quoted value, the second a single-quoted one.
            const QString address = found.hasCaptured(1) ? found.captured(1) : found.captured(2);
            if (address.trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
                at = found.capturedEnd();
            } else {
                element.remove(found.capturedStart(), found.capturedLength());
                // The text after the removed link has moved up to this position, so the search
                // goes on from here.
                at = found.capturedStart();
            }
        }
        // Offsets refer to the unedited svg, so edits to earlier tags do not shift them.
        result += QStringView(svg).mid(copied, tag.capturedStart() - copied);
        result += element;
        copied = tag.capturedEnd();
    }
    result += QStringView(svg).mid(copied);
    return result;
}

} // namespace

QString svgWithoutOutsideReferences(const QString& svg)
{
    static const QRegularExpression internalSubset(QStringLiteral("<!DOCTYPE[^\\[>]*\\[[\\s\\S]*?\\]\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    QString safe = svg;
    safe.remove(internalSubset);
    return withoutForeignImageLinks(safe);
}

} // namespace keldra
