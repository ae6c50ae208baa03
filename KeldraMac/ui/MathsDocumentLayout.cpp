#include "ui/MathsDocumentLayout.h"

#include "ui/MathsPictures.h"
#include "ui/MathsTextObject.h"

#include <QPainter>
#include <QTextDocument>

namespace keldra {

MathsDocumentLayout::MathsDocumentLayout(QTextDocument* document)
    : QTextDocumentLayout(document)
{
}

void MathsDocumentLayout::install(QTextDocument& document)
{
    if (!dynamic_cast<MathsDocumentLayout*>(document.documentLayout()))
        document.setDocumentLayout(new MathsDocumentLayout(&document));
}

void MathsDocumentLayout::resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format)
{
    const auto picture = MathsTextObject::pictureOf(format);
    if (!picture) {
        QTextDocumentLayout::resizeInlineObject(item, position, format);
        return;
    }
    item.setWidth(picture->size.width());
    item.setAscent(picture->ascent);
    item.setDescent(picture->depth());
}

void MathsDocumentLayout::drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject item, int position,
                                           const QTextFormat& format)
{
    const auto picture = MathsTextObject::pictureOf(format);
    if (!picture) {
        QTextDocumentLayout::drawInlineObject(painter, rect, item, position, format);
        return;
    }
    picture->draw(*painter, rect.topLeft());
}

} // namespace keldra
