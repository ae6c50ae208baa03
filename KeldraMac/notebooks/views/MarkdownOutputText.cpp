/*
 * Turns a Markdown string into a document by parsing it, stripping the syntax tree and giving the
 * tree to the base class's builder.
 */
#include "notebooks/views/MarkdownOutputText.h"

#include "ui/MarkdownDocumentBuilder.h"
#include "ui/MarkdownSyntaxTree.h"

namespace keldra {

MarkdownOutputText::MarkdownOutputText(QString markdown, QWidget* parent)
    : MarkdownText({.content = std::move(markdown), .useSerif = true, .lineSpacing = 6, .documentHeadings = false},
                   WrittenLater{}, parent)
{
    // Called here because a base constructor cannot reach this class's writeDocument.
    rebuild();
}

void MarkdownOutputText::writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document)
{
    MarkdownSyntaxTree tree(inputs().content.toUtf8());
    // Has to precede build, so that what it removes never enters the document.
    tree.removeRawHtmlAndRemoteImages();
    builder.build(tree, document);
}

} // namespace keldra
