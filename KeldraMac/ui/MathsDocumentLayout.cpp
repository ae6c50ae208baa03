/*
 * Makes room for typeset formulas in the lines of a text document and paints them there, leaving
 * other inline objects to Qt. The layout step measures each formula and shrinks it to its column;
 * the painting step gets a rectangle of those measures and reads the scale back from its width, so
 * nothing is stored between the two.
 */
#include "ui/MathsDocumentLayout.h"

#include "ui/MathsPictures.h"
#include "ui/MathsTextObject.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace keldra {

namespace {

constexpr qreal smallestScale = 0.6;

} // namespace

MathsDocumentLayout::MathsDocumentLayout(QTextDocument* document)
    : QTextDocumentLayout(document)
{
}

void MathsDocumentLayout::install(QTextDocument& document)
{
    // The document owns its layout and deletes the one it replaces, so a repeated call must not
    // set a new one needlessly.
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
    // A formula wider than the text's column is drawn smaller to fit it, down to a size still read
    // easily; a wider one runs past the column.
    const QTextBlock block = document()->findBlock(position);
    const QTextBlockFormat paragraph = block.blockFormat();
    const qreal room = document()->textWidth() - paragraph.leftMargin() - paragraph.rightMargin()
                       - paragraph.indent() * document()->indentWidth();
    // In a room of 300, a picture 400 wide gets 0.75, while one 600 wide stops at 0.6 and takes
    // 360. Without a text width set, the document reports -1 and formulas keep their full size.
    const qreal scale = document()->textWidth() > 0 && picture->size.width() > room
                            ? std::max(room / picture->size.width(), smallestScale)
                            : 1;
    item.setWidth(picture->size.width() * scale);
    item.setAscent(picture->ascent * scale);
    item.setDescent(picture->depth() * scale);
}

void MathsDocumentLayout::drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject item, int position,
                                           const QTextFormat& format)
{
    const auto picture = MathsTextObject::pictureOf(format);
    if (!picture) {
        QTextDocumentLayout::drawInlineObject(painter, rect, item, position, format);
        return;
    }
    picture->draw(*painter, QRectF(rect.topLeft(), picture->size * (rect.width() / picture->size.width())));
}

} // namespace keldra
