/*
 * Fills a text document with highlighted source in one monospaced font, wrapped or not. The base
 * class asks for the text through writeDocument, and the size hint then follows from the same wrap
 * choice.
 */
#include "notebooks/views/MonospacedText.h"

#include "notebooks/views/HighlightedCode.h"
#include "ui/Appearance.h"
#include "ui/MarkdownStyle.h"

#include <QTextCursor>
#include <QTextDocument>

namespace keldra {

MonospacedText::MonospacedText(QString text, QString language, qreal pointSize, Lines lines, QWidget* parent)
    : MarkdownText({.content = std::move(text)}, WrittenLater{}, parent)
    , language_(std::move(language))
    , pointSize_(pointSize)
    , lines_(lines)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Last, because writeDocument reads language_, pointSize_ and lines_, which the base
    // constructor runs too early to see.
    rebuild();
}

void MonospacedText::writeDocument(const MarkdownDocumentBuilder&, QTextDocument& document)
{
    document.clear();
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(lines_ == Lines::wrapped ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFont(monospacedFont(pointSize_));
    // Sets the block's own format as well as the text's, so that an empty text still has a line of
    // this font's height.
    cursor.setBlockCharFormat(format);
    cursor.setCharFormat(format);
    highlightedCode(inputs().content, language_, Appearance::shared().isDark()).write(cursor);
}

QSize MonospacedText::minimumSizeHint() const
{
    // Unwrapped lines keep their length: whoever holds the text scrolls it.
    if (lines_ == Lines::wrapped)
        return MarkdownText::minimumSizeHint();
    // The minimum is the longest line's full width, so a layout cannot squeeze the text and cut it
    // off.
    const int width = naturalWidth();
    return {width, heightForWidth(width)};
}

} // namespace keldra
