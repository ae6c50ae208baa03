#pragma once

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QTextBlock>

#include <vector>

namespace keldra {

// Lays an editing document's paragraphs out one under another, with the geometry Qt's own layout
// gives a document of paragraphs alone (margins, indents, line heights, the resolution's scaling),
// and keeps each paragraph's height. An edit lays out the paragraphs it changed and moves the
// later ones only when their place changed: Qt's layout walks every later paragraph after each
// keystroke, which in a long text costs more than the rest of the keystroke. It knows no tables,
// lists, frames or floats: the editor's editing document holds none (its tables are Markdown rows
// while editing).
class EditingDocumentLayout final : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // Set by the text control with the width of its text cursor.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    // Measures with device from the start: the document is laid out as soon as it takes the layout.
    EditingDocumentLayout(QTextDocument* document, QPaintDevice* device);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const { return cursorWidth_; }
    void setCursorWidth(int width) { cursorWidth_ = width; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // In 64ths of a pixel, rounded as Qt's layout rounds, so that both place every line alike.
    using Fixed = qint64;

    struct Paragraph {
        Fixed height = 0;
        // The widest line's right end with the paragraph's right margin.
        Fixed width = 0;
        qreal topMargin = 0;
        qreal bottomMargin = 0;

        bool sameSpace(const Paragraph& other) const
        {
            return height == other.height && topMargin == other.topMargin && bottomMargin == other.bottomMargin;
        }
    };

    // The root frame's text area within the page's width: where lines start and end, and what
    // its margins, border and padding take on each side.
    struct Frame {
        Fixed left = 0;
        Fixed right = 0;
        Fixed top = 0;
        Fixed bottomInset = 0;
        Fixed rightInset = 0;
        Fixed leftMargin = 0;
        Fixed rightMargin = 0;
        // The device's resolution against the screen's, and what line distances scale by.
        qreal scale = 1;
        qreal lineScale = 1;
        bool operator==(const Frame&) const = default;
    };

    Frame frameNow() const;
    Fixed blockIndent(const QTextBlockFormat& format) const;
    Paragraph layoutParagraph(const QTextBlock& block) const;
    Fixed gapBefore(std::size_t index) const;
    void place(const QTextBlock& block, std::size_t index) const;
    Fixed bottomOf(std::size_t index) const;
    void layoutWhole();
    void layoutStep();
    void layoutMore(std::size_t until, QTextBlock block) const;
    void ensureLaidOutTo(Fixed y) const;
    bool relayout(std::size_t first, std::size_t last);
    void placeFrom(std::size_t index) const;
    void takeChange(std::size_t first, std::size_t last, std::ptrdiff_t added);
    std::size_t firstEndingBelow(Fixed y) const;
    std::size_t lastStartingAbove(Fixed y) const;
    void drawParagraph(QPainter* painter, const PaintContext& context, const QTextBlock& block,
        const QRectF& clip) const;
    void reportSize();

    Frame frame_;
    // Paragraphs from laidOut_ on wait for a later step of a whole new layout.
    mutable std::vector<Paragraph> paragraphs_;
    mutable std::vector<Fixed> tops_;
    mutable std::size_t laidOut_ = 0;
    int stepCharacters_ = 0;
    QBasicTimer stepTimer_;
    QSizeF reportedSize_;
    int cursorWidth_ = 1;
};

} // namespace keldra
