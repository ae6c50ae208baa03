/*
 * Sizes a rule's character from the document's text width and strokes it across the rectangle
 * handed to the drawing call.
 */
#include "documents/views/HRTextObject.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QTextDocument>

namespace keldra {

QSizeF HRTextObject::intrinsicSize(QTextDocument* document, int, const QTextFormat&)
{
    const qreal lineWidth = document->textWidth() - 2 * document->documentMargin();
    // A text width of 600 with margins of 4 gives 592, then 568; an unset width of -1 ends at 40.
    const qreal width = lineWidth - 24;
    return {width <= 40 ? 40 : width, 12};
}

void HRTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat&)
{
    painter->save();
    painter->setPen(QPen(Palette::faintHairline(), 1));
    const qreal middle = rect.center().y();
    painter->drawLine(QPointF(rect.left(), middle), QPointF(rect.right(), middle));
    painter->restore();
}

} // namespace keldra
