/*
 * Shows escaped plain text as one rich-text paragraph with extra line distance, and takes that
 * distance off once from the heights it reports.
 */
#include "home/views/SpacedParagraph.h"

namespace keldra {

SpacedParagraph::SpacedParagraph(const QString& text, int spacing, QWidget* parent)
    : QLabel(parent)
    , spacing_(spacing)
{
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Line breaks of the text stay line breaks.
    QString lines = text.toHtmlEscaped();
    // Escaping comes first: in the reverse order the break tags would be escaped too and show up
    // as words.
    lines.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    setText(QStringLiteral("<p style=\"line-height: %1px; -qt-line-height-type: line-distance;\">%2</p>")
                .arg(QString::number(spacing), lines));
    setAccessibleName(text);
}

int SpacedParagraph::heightForWidth(int width) const
{
    // With a spacing of 4, a label height of 60 is reported as 56.
    return QLabel::heightForWidth(width) - spacing_;
}

QSize SpacedParagraph::sizeHint() const
{
    return QLabel::sizeHint() - QSize(0, spacing_);
}

QSize SpacedParagraph::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() - QSize(0, spacing_);
}

} // namespace keldra
