#pragma once

#include <QSyntaxHighlighter>

namespace keldra {

// Paints the editor's text by role in the palette's current colours: text, quotes and checked
// tasks in secondary text, markers and links in the accent, struck text faint, code on the code
// background. The document itself stores no colour, so it follows the appearance.
class RichTextRoleHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT

public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override;
};

} // namespace keldra
