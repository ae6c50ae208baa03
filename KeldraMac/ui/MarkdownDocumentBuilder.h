#pragma once

#include "ui/MarkdownStyle.h"

#include <QString>

class QTextDocument;

namespace keldra {

class MarkdownSyntaxTree;

// Builds a rich-text document from a Markdown text with the given style, resolved for one
// appearance. Raw HTML is never interpreted: it shows as the literal text the author wrote.
// Images show their alternative text and load nothing. The body font becomes the document's
// default font; the body text colour is left to whoever draws the document.
class MarkdownDocumentBuilder {
public:
    MarkdownDocumentBuilder(MarkdownStyle style, bool dark);

    // Replaces the document's contents.
    void build(const QString& markdown, QTextDocument& document) const;
    void build(const MarkdownSyntaxTree& tree, QTextDocument& document) const;

    const MarkdownStyle& style() const { return style_; }

private:
    MarkdownStyle style_;
    bool dark_;
};

} // namespace keldra
