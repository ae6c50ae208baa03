#include "chat/views/ChatBubble.h"

#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/MarkdownHardLineBreaks.h"
#include "ui/MarkdownText.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace keldra {

namespace {

constexpr int actionTileSide = 24;
constexpr qreal actionTileRadius = 4;
constexpr int actionTileSymbolSize = 11;
// How far a smooth corner reaches along its edges, against its radius, and where its control
// points sit along that reach.
constexpr qreal smoothCornerReach = 1.28;
constexpr qreal smoothCornerControl = 0.25;

class NaturalWidthMarkdown : public MarkdownText {
public:
    using MarkdownText::MarkdownText;

    QSize sizeHint() const override
    {
        if (!naturalWidth_) {
            // Measured on a copy: the shown document keeps the width it is laid out at.
            const std::unique_ptr<QTextDocument> copy(document()->clone());
            copy->setTextWidth(-1);
            naturalWidth_ = int(std::ceil(copy->idealWidth()));
        }
        return {*naturalWidth_, heightForWidth(*naturalWidth_)};
    }

protected:
    void changeEvent(QEvent* event) override
    {
        MarkdownText::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            naturalWidth_.reset();
            updateGeometry();
        }
    }

private:
    mutable std::optional<int> naturalWidth_;
};

} // namespace

QPainterPath ChatBubbleShape::path(const QRectF& rect) const
{
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const auto reach = [limit](qreal radius) { return std::clamp(radius * smoothCornerReach, 0.0, limit); };
    const qreal tl = reach(topLeft);
    const qreal tr = reach(topRight);
    const qreal br = reach(bottomRight);
    const qreal bl = reach(bottomLeft);
    const qreal c = smoothCornerControl;
    const qreal left = rect.left();
    const qreal right = rect.right();
    const qreal top = rect.top();
    const qreal bottom = rect.bottom();
    QPainterPath path;
    path.moveTo(left + tl, top);
    path.lineTo(right - tr, top);
    path.cubicTo(right - tr * c, top, right, top + tr * c, right, top + tr);
    path.lineTo(right, bottom - br);
    path.cubicTo(right, bottom - br * c, right - br * c, bottom, right - br, bottom);
    path.lineTo(left + bl, bottom);
    path.cubicTo(left + bl * c, bottom, left, bottom - bl * c, left, bottom - bl);
    path.lineTo(left, top + tl);
    path.cubicTo(left, top + tl * c, left + tl * c, top, left + tl, top);
    path.closeSubpath();
    return path;
}

ChatBubbleFrame::ChatBubbleFrame(ChatBubbleShape shape, std::function<QColor()> fill, std::function<QColor()> border,
                                 QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
    , fill_(std::move(fill))
    , border_(std::move(border))
{
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(shadowColour());
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QColor ChatBubbleFrame::shadowColour()
{
    return QColor::fromRgbF(20 / 255.0, 10 / 255.0, 0, 0.04);
}

void ChatBubbleFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!border_) {
        painter.fillPath(shape_.path(QRectF(rect())), fill_());
        return;
    }
    // The stroke runs along the edge, half of it inside.
    const QPainterPath outline = shape_.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(outline, fill_());
    painter.strokePath(outline, QPen(border_(), 1));
}

QPixmap actionIconTile(const QString& systemName, qreal devicePixelRatio)
{
    QPixmap tile(QSize(actionTileSide, actionTileSide) * devicePixelRatio);
    tile.setDevicePixelRatio(devicePixelRatio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0.5, 0.5, actionTileSide - 1, actionTileSide - 1), actionTileRadius, actionTileRadius);
    painter.fillPath(square, Palette::panelBackground());
    painter.strokePath(square, QPen(Palette::border(), 1));
    const QPixmap glyph = Symbols::pixmap(systemName, actionTileSymbolSize, Palette::mutedInk(), devicePixelRatio);
    const QSizeF glyphSize = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((actionTileSide - glyphSize.width()) / 2, (actionTileSide - glyphSize.height()) / 2),
                       glyph);
    return tile;
}

ActionIconTileButton::ActionIconTileButton(QString systemName, QWidget* parent)
    : QAbstractButton(parent)
    , systemName_(std::move(systemName))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ActionIconTileButton::setSystemName(QString systemName)
{
    if (systemName == systemName_)
        return;
    systemName_ = std::move(systemName);
    update();
}

QSize ActionIconTileButton::sizeHint() const
{
    return {actionTileSide, actionTileSide};
}

void ActionIconTileButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), actionIconTile(systemName_, devicePixelRatioF()));
}

ChatCopyButton::ChatCopyButton(std::function<QString()> text, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , scheduler_([this](std::chrono::milliseconds delay, std::function<void()> action) {
        QTimer::singleShot(delay, this, std::move(action));
    })
    , button_(new ActionIconTileButton(QStringLiteral("doc.on.doc"), this))
    , opacity_(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("chat-copy-control"));
    auto* group = new QHBoxLayout(this);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(2);
    group->addWidget(button_);
    button_->setObjectName(QStringLiteral("chat-copy-button"));
    button_->setToolTip(tr("Copy"));
    button_->setAccessibleName(tr("Copy"));
    connect(button_, &QAbstractButton::clicked, this, &ChatCopyButton::copy);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    button_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChatCopyButton::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text_());
    setCopied(true);
    scheduler_(copiedResetDelay, [this] { setCopied(false); });
}

void ChatCopyButton::setCopied(bool copied)
{
    if (copied == copied_)
        return;
    copied_ = copied;
    button_->setSystemName(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    emit copiedChanged(copied_);
}

void ChatCopyButton::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    button_->setAttribute(Qt::WA_TransparentForMouseEvents, !shown_);
    const qreal target = shown_ ? 1.0 : 0.0;
    if (MotionPreference::shared().reduceMotion()) {
        opacity_->setOpacity(target);
        return;
    }
    auto* fade = new QPropertyAnimation(opacity_, "opacity", this);
    fade->setDuration(150);
    fade->setEasingCurve(Easing::easeInOut());
    fade->setEndValue(target);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChatCopyButton::setScheduler(Scheduler scheduler)
{
    scheduler_ = std::move(scheduler);
}

ChatMetaLine::ChatMetaLine(Timestamp date, std::function<QString()> copyText, QWidget* parent)
    : QWidget(parent)
    , copyButton_(new ChatCopyButton(std::move(copyText), this))
    , time_(PaletteWidgets::text(QStringLiteral("chat-message-time"), Fonts::system(10), &Palette::faintInk, this))
{
    setObjectName(QStringLiteral("chat-meta-line"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(copyButton_, 0, Qt::AlignVCenter);
    time_->setTextFormat(Qt::PlainText);
    time_->setText(timeText(date));
    line->addWidget(time_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChatMetaLine::timeText(Timestamp date, const QTimeZone& zone, const QLocale& locale)
{
    return date_formatter::fromSkeleton(date, QStringLiteral("jmm"), zone, locale);
}

QAction* addCopyMenuAction(QWidget& message, std::function<void()> copy)
{
    auto* action = new QAction(QCoreApplication::translate("ChatBubble", "Copy"), &message);
    action->setObjectName(QStringLiteral("chat-copy-action"));
    QObject::connect(action, &QAction::triggered, &message, std::move(copy));
    message.addAction(action);
    message.setContextMenuPolicy(Qt::ActionsContextMenu);
    return action;
}

void leaveContextMenuToMessage(QWidget& widget)
{
    widget.setContextMenuPolicy(Qt::NoContextMenu);
}

void retireMessagePart(QWidget* part)
{
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
}

MarkdownText* chatMarkdownText(const QString& content, QWidget* parent)
{
    auto* text = new NaturalWidthMarkdown({.content = markdownWithHardLineBreaks(content)}, parent);
    leaveContextMenuToMessage(*text);
    return text;
}

} // namespace keldra
