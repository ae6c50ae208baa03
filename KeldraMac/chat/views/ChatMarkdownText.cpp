/*
 * Message text passes through the hard-break conversion before the base class gets it, and both
 * constructors hand the context menu to the message.
 */
#include "chat/views/ChatMarkdownText.h"

#include "chat/views/ChatBubble.h"
#include "ui/MarkdownHardLineBreaks.h"

namespace keldra {

ChatMarkdownText::ChatMarkdownText(const QString& content, QWidget* parent)
    : MarkdownText({.content = markdownWithHardLineBreaks(content)}, parent)
{
    leaveContextMenuToMessage(*this);
}

ChatMarkdownText::ChatMarkdownText(WrittenLater later, QWidget* parent)
    : MarkdownText({}, later, parent)
{
    leaveContextMenuToMessage(*this);
}

QSize ChatMarkdownText::sizeHint() const
{
    // The height depends on the width, so the width is settled first.
    const int width = naturalWidth();
    return {width, heightForWidth(width)};
}

} // namespace keldra
