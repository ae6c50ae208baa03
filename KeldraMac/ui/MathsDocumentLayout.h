#pragma once

#include <private/qtextdocumentlayout_p.h>

namespace keldra {

// Qt's document layout, which also lays out and draws typeset formulas (MathsTextObject). Qt sets
// every inline object's bottom on the baseline; a formula's baseline goes on the line's instead, its
// depth below it, and one wider than its paragraph's column is drawn smaller to fit (to
// three fifths of its size at most). Qt's private
// interface holds only for the Qt release it comes with.
class MathsDocumentLayout : public QTextDocumentLayout {
public:
    explicit MathsDocumentLayout(QTextDocument* document);

    // Gives the document this layout unless it has it.
    static void install(QTextDocument& document);

protected:
    void resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format) override;
    void drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject item, int position,
                          const QTextFormat& format) override;
};

} // namespace keldra
