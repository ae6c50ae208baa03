#pragma once

#include "ui/Color.h"

#include <QFont>
#include <QTextDocument>
#include <QWidget>

#include <memory>
#include <optional>

namespace keldra {

// A short text with inline Markdown only (bold, italic, code, strikethrough, links) as one styled
// paragraph, for places where block layout is not wanted. Line breaks and spaces stay as typed;
// anything that would start a block (a "#", a list marker, a quote) stays literal text.
class InlineMarkdownText : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        QString text;
        qreal fontSize = 13;
        QFont::Weight weight = QFont::Normal;
        Color color;
        bool useCharter = false;
        std::optional<int> lineLimit;
        qreal lineSpacing = 0;
    };

    explicit InlineMarkdownText(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    // The styled text, one fragment per run.
    const QTextDocument& styledText() const { return document_; }
    // The text as drawn at the widget's width: past the line limit its last line takes the rest, cut
    // where it no longer fits and ended with an ellipsis; else the styled text itself.
    const QTextDocument& shownText() const;
    // Fills a document with the styled text of the inputs, resolved for one appearance.
    static void build(const Inputs& inputs, bool dark, QTextDocument& document);
    // Cuts a styled text, laid out at its text width, to the lines it may take: past them, or past
    // the width on a line that does not wrap, its last line takes the rest of the text on one line,
    // cut where it no longer fits and ended with an ellipsis. A text within its lines stays as it is.
    static void fitToLines(QTextDocument& document, int lineLimit);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void rebuild();
    // The height of the lines shown at the document's current width.
    qreal shownHeight() const;
    QTextDocument& drawn() const;

    Inputs inputs_;
    mutable QTextDocument document_;
    // The text as cut for the width it was cut at; none while all of it shows.
    mutable std::unique_ptr<QTextDocument> cut_;
    mutable int cutWidth_ = -1;
};

} // namespace keldra
