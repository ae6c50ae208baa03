#include "chat/views/MacUserQueryBubble.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int userBubbleMaxWidth = 520;
constexpr QSize userBubbleInset{14, 10};

QColor userBubbleFill()
{
    QColor fill = Palette::accent();
    fill.setAlphaF(0.14);
    return fill;
}

} // namespace

MacUserQueryBubble::MacUserQueryBubble(QString content, Timestamp date, ChatBubbleShape bubbleShape, QWidget* parent)
    : QWidget(parent)
    , content_(std::move(content))
    , copyButton_(new ChatCopyButton([this] { return content_; }, this))
{
    setObjectName(QStringLiteral("chat-user-query"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addStretch(1);
    line->addWidget(copyButton_, 0, Qt::AlignBottom);

    auto* bubble = new ChatBubbleFrame(bubbleShape, userBubbleFill, this);
    bubble->setObjectName(QStringLiteral("chat-user-bubble"));
    bubble->setMaximumWidth(userBubbleMaxWidth);
    bubble->setToolTip(QLocale().toString(timestamp::toQDateTime(date).toLocalTime(), QLocale::ShortFormat));
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(userBubbleInset.width(), userBubbleInset.height(), userBubbleInset.width(),
                               userBubbleInset.height());
    QLabel* text = PaletteWidgets::text(QStringLiteral("chat-user-text"), Fonts::system(14), &Palette::primaryText, bubble);
    text->setText(content_);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A wrapping label asks for little width; short messages keep to one line up to the bubble's limit.
    int widest = 0;
    for (const QString& part : content_.split(u'\n'))
        widest = std::max(widest, text->fontMetrics().horizontalAdvance(part) + 2);
    text->setMinimumWidth(std::min(widest, userBubbleMaxWidth - 2 * userBubbleInset.width()));
    inside->addWidget(text);
    line->addWidget(bubble);
}

void MacUserQueryBubble::enterEvent(QEnterEvent* event)
{
    copyButton_->setHovered(true);
    QWidget::enterEvent(event);
}

void MacUserQueryBubble::leaveEvent(QEvent* event)
{
    copyButton_->setHovered(false);
    QWidget::leaveEvent(event);
}

} // namespace keldra
