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
    // Where the last allowed line starts at the document's current width, when more lines follow.
    // The styled text is one block, so its positions are the block's.
    std::optional<int> cutPosition() const;
    // The styled text up to the position and as many characters after it, on one last line; ended
    // with the ellipsis when asked.
    std::unique_ptr<QTextDocument> cutText(int position, int kept, bool ellipsis) const;
    QTextDocument& drawn() const;

    Inputs inputs_;
    mutable QTextDocument document_;
    // The text as cut for the width it was cut at; none while all of it shows.
    mutable std::unique_ptr<QTextDocument> cut_;
    mutable int cutWidth_ = -1;
};

} // namespace keldra
