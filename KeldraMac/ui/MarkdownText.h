#pragma once

#include "ui/MarkdownStyle.h"
#include "ui/MathsKey.h"

#include <QTextCursor>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

namespace keldra {

class MarkdownDocumentBuilder;

// A block of Markdown (paragraphs, headings, lists, code, quotes, tables) in the program's look:
// Charter fonts for serif text, green headings and bar quotes for documents, GitHub-style tables.
// The text can be selected with the pointer and copied (keys, context menu); web links open in the
// browser. It takes the height its text needs at the width it is given and restyles when the
// appearance changes. TeX maths is typeset (MarkdownDocumentBuilder): the text is written again as
// the pictures arrive, and a formula copies as its source.
//
// A light read-only view: it owns one document and draws it itself (no scroll area, no editor),
// and remembers the height it measured at each width, as answers hold many of these and layouts
// ask the same widths again and again.
class MarkdownText : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        QString content;
        bool useSerif = false;
        qreal lineSpacing = 0;
        std::optional<qreal> componentSpacing;
        // Only together with useSerif: the document look.
        bool documentHeadings = false;
        // A font set on the view from outside: the body text's, in place of the style's own.
        std::optional<QFont> bodyFont;
        // The text's colour in place of the style's own, for views whose text takes another ink.
        std::optional<Color> textColor;

        bool operator==(const Inputs&) const = default;
    };

    explicit MarkdownText(Inputs inputs, QWidget* parent = nullptr);
    ~MarkdownText() override;

    const Inputs& inputs() const { return inputs_; }

    // The renderer settings the inputs stand for.
    static MarkdownStyle style(const Inputs& inputs);

    QTextDocument* document() const { return document_; }
    QString toPlainText() const;
    Qt::TextInteractionFlags textInteractionFlags() const { return interaction_; }
    void setTextInteractionFlags(Qt::TextInteractionFlags flags);

    // The text chosen now; empty when none.
    QString selectedText() const;
    QTextCursor textCursor() const { return cursor_; }
    void setTextCursor(const QTextCursor& cursor);
    void selectAll();
    // Puts the chosen text on the clipboard; nothing when none is chosen.
    void copy();
    // The address of the link at a point of the widget; empty off links.
    QString anchorAt(const QPointF& point) const;
    // The tooltip of the text at a point (a formula that could not be typeset); empty elsewhere.
    QString toolTipAt(const QPointF& point) const;

    // The width the text takes without wrapping.
    int naturalWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void anchorClicked(QUrl url);

protected:
    // For views that write their document from something other than one Markdown text: nothing is
    // written until the subclass calls rebuild(), which then calls writeDocument, as does every
    // change of appearance.
    struct WrittenLater {};
    MarkdownText(Inputs inputs, WrittenLater, QWidget* parent);
    virtual void writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document);
    void rebuild();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Lays the document out at the width unless it already is, or lies unwrapped as it would at
    // that width.
    void layOutAt(qreal width) const;

private:
    void awaitMaths(std::vector<MathsKey> pending);
    void mathsResolved();
    std::optional<int> knownHeight(int width) const;
    int remember(int width, int height) const;
    int positionAt(const QPointF& point) const;
    void forgetMeasures();
    void offerSelection();
    QTextCursor& selectionCursor();
    bool takesKey(QKeyEvent* event) const;
    static bool laysOutAlikeAtAnyWidth(const QTextDocument& document);
    static void keepShapedGlyphs(QTextDocument& document);

    Inputs inputs_;
    QTextDocument* document_;
    // Null until a selection is made: every change to a document walks all the cursors it ever
    // had, so one that never had any is written fastest.
    QTextCursor cursor_;
    Qt::TextInteractionFlags interaction_ = Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    QString pressedAnchor_;
    bool selecting_ = false;
    bool alikeAtAnyWidth_ = false;
    // Formulas are drawn as pictures, read back as their source.
    bool drewMaths_ = false;
    // Shown as source until typeset; the text is written again when any of them is.
    std::vector<MathsKey> pendingMaths_;
    mutable std::vector<std::pair<int, int>> heights_;
    mutable std::optional<int> naturalWidth_;
};

} // namespace keldra
