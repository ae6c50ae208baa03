/*
 * Sets a question as a coloured bubble with a meta line below it, both pushed to the right by an
 * expanding spacer. The constructor divides the content into a command chip and text where
 * CommandChip::split() finds a command, but content_ keeps the whole string, and that is what the
 * meta line is given to copy. Hovering only shows or hides the copy button, and the menu action
 * copies through that same button.
 */
#include "chat/views/MacUserQueryBubble.h"

#include "chat/views/ChatMarkdownText.h"
#include "chat/views/CommandChip.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int userBubbleLeadingRoom = 48;

QColor userBubbleText()
{
    return Qt::white;
}

} // namespace

MacUserQueryBubble::MacUserQueryBubble(QString content, Timestamp date, ChatBubbleShape bubbleShape, QWidget* parent)
    : QWidget(parent)
    , content_(std::move(content))
    , bubble_(new ChatBubbleFrame(bubbleShape, &MacUserQueryBubble::fillColour, {}, this))
    , meta_(new ChatMetaLine(date, [this] { return content_; }, this))
{
    setObjectName(QStringLiteral("chat-user-query"));
    bubble_->setObjectName(QStringLiteral("chat-user-bubble"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addSpacerItem(new QSpacerItem(userBubbleLeadingRoom, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    stack->addWidget(bubble_, 0, Qt::AlignRight);
    stack->addWidget(meta_, 0, Qt::AlignRight);
    // Kept to the top by a stretch, not by aligning the stack: an aligned layout gets the height
    // of its unwrapped text, and a bubble whose text wraps would lose its last lines.
    stack->addStretch(1);
    line->addLayout(stack);

    auto* inside = new QVBoxLayout(bubble_);
    inside->setContentsMargins(16, 12, 16, 12);
    inside->setSpacing(4);
    // Called at most once, from one of the two branches below, so text_ has a single label to
    // point to.
    const auto addText = [&](const QString& markdown) {
        text_ = new ChatMarkdownText(markdown, bubble_);
        text_->setObjectName(QStringLiteral("chat-user-text"));
        PaletteWidgets::followTextColour(*text_, &userBubbleText);
        inside->addWidget(text_);
    };
    if (const auto split = CommandChip::split(content_)) {
        chip_ = new CommandChip(split->command, true, bubble_);
        inside->addWidget(chip_, 0, Qt::AlignLeft);
        // A command with nothing after it is shown as the chip alone, and no text label is made.
        if (!split->rest.isEmpty())
            addText(split->rest);
    } else {
        addText(content_);
    }

    copyAction_ = addCopyMenuAction(*this, [this] { copyToPasteboard(); });
}

QColor MacUserQueryBubble::fillColour()
{
    // Fixed in every appearance, as is the white text on it; a lighter fill would need another
    // text colour.
    return QColor(52, 74, 64);
}

void MacUserQueryBubble::copyToPasteboard()
{
    // Goes through the button, so that the menu and a click on it copy in the same way.
    meta_->copyButton()->copy();
}

void MacUserQueryBubble::setHovered(bool hovered)
{
    isHovered_ = hovered;
    meta_->copyButton()->setShown(hovered);
}

void MacUserQueryBubble::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void MacUserQueryBubble::leaveEvent(QEvent* event)
{
    // Moving onto a child widget sends no leave event here, so the button stays up while the
    // pointer travels to it.
    setHovered(false);
    QWidget::leaveEvent(event);
}

} // namespace keldra
