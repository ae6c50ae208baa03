#pragma once

#include "ui/MarkdownStyle.h"
#include "ui/MathsKey.h"

#include <QString>
#include <QTextCharFormat>

#include <optional>
#include <vector>

class QTextDocument;

namespace keldra {

class MarkdownSyntaxTree;
struct MathsOutcome;

// One of several texts written one after another into a document: Markdown, or a line of plain
// text in a format of its own (a heading above the Markdown, say).
struct MarkdownDocumentPiece {
    QString text;
    bool isMarkdown = true;
    // Markdown only: all of it in italics.
    bool italic = false;
    // Plain text only.
    QTextCharFormat plainFormat;
    // Space between the piece and the one before it.
    qreal spaceAbove = 0;
};

// Builds a rich-text document from a Markdown text with the given style, resolved for one
// appearance. Raw HTML is never interpreted: it shows as the literal text the author wrote.
// Images show their alternative text and load nothing. The body font becomes the document's
// default font; the body text colour is left to whoever draws the document.
//
// TeX maths shows as its source unless the builder typesets it: then a formula already typeset is
// drawn (inline on the baseline, display centred on a line of its own), one that cannot be shows its
// source in the code font with the typesetter's message as its tooltip, and one still being typeset
// shows its source until the document is built again.
class MarkdownDocumentBuilder {
public:
    MarkdownDocumentBuilder(MarkdownStyle style, bool dark);

    void setTypesetsMaths(bool typesets) { typesetsMaths_ = typesets; }
    // Of the last build: the formulas shown as source while they are typeset.
    const std::vector<MathsKey>& pendingMaths() const { return pendingMaths_; }
    // Of the last build: whether it drew any formula.
    bool drewMaths() const { return drewMaths_; }

    // Replaces the document's contents.
    void build(const QString& markdown, QTextDocument& document) const;
    void build(const MarkdownSyntaxTree& tree, QTextDocument& document) const;
    // Replaces the document's contents with the pieces in order; each piece's Markdown is parsed on
    // its own, so nothing in one reaches into the next. Returns the document position where each
    // piece begins.
    std::vector<int> build(const std::vector<MarkdownDocumentPiece>& pieces, QTextDocument& document) const;

    const MarkdownStyle& style() const { return style_; }

private:
    void prepare(QTextDocument& document) const;
    std::optional<MathsOutcome> mathsOutcome() const;

    MarkdownStyle style_;
    bool dark_;
    bool typesetsMaths_ = false;
    mutable std::vector<MathsKey> pendingMaths_;
    mutable bool drewMaths_ = false;
};

} // namespace keldra
