#include "chat/views/ChatBubble.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace keldra {

QPainterPath ChatBubbleShape::path(const QRectF& rect) const
{
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const auto clamp = [limit](qreal radius) { return std::clamp(radius, 0.0, limit); };
    const qreal tl = clamp(topLeft);
    const qreal tr = clamp(topRight);
    const qreal br = clamp(bottomRight);
    const qreal bl = clamp(bottomLeft);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + tr));
    path.lineTo(rect.right(), rect.bottom() - br);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - br, rect.bottom()));
    path.lineTo(rect.left() + bl, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - bl));
    path.lineTo(rect.left(), rect.top() + tl);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + tl, rect.top()));
    path.closeSubpath();
    return path;
}

ChatBubbleFrame::ChatBubbleFrame(ChatBubbleShape shape, std::function<QColor()> fill, QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
    , fill_(std::move(fill))
{
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ChatBubbleFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape_.path(QRectF(rect())), fill_());
}

ChatCopyButton::ChatCopyButton(std::function<QString()> text, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , button_(new QToolButton(this))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(button_);
    button_->setObjectName(QStringLiteral("chat-copy-button"));
    button_->setAutoRaise(true);
    button_->setToolTip(tr("Copy"));
    button_->setAccessibleName(tr("Copy"));
    connect(button_, &QToolButton::clicked, this, &ChatCopyButton::copy);
    connect(&Appearance::shared(), &Appearance::changed, this, &ChatCopyButton::restyle);
    // Keeps its room while hidden so that hovering does not move the text.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    restyle();
    setVisible(false);
}

void ChatCopyButton::copy()
{
    QGuiApplication::clipboard()->setText(text_());
    copied_ = true;
    restyle();
}

void ChatCopyButton::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    if (!hovered)
        copied_ = false;
    setVisible(hovered);
    restyle();
}

void ChatCopyButton::restyle()
{
    button_->setIcon(Symbols::icon(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 12,
                                   copied_ ? Palette::successGreen() : Palette::mutedInk()));
}

} // namespace keldra
