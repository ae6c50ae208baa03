/*
 * Draws message bubbles with their shadows, and the copy control and time that stand under them. A
 * bubble paints its shape within its own rectangle, but its shadow falls outside it, so the frame
 * filters its parent's paint events and draws the shadow there. Shadows come from a small blurred
 * copy of the shape, kept in a list that all frames share, and are stretched to the bubble's size.
 * The copy control changes its look through setShown and setCopied, which do nothing when the
 * state stays the same.
 */
#include "chat/views/ChatBubble.h"

#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace keldra {

namespace {

constexpr int actionTileSide = 24;
constexpr qreal actionTileRadius = 4;
constexpr int actionTileSymbolSize = 11;
// How far a smooth corner reaches along its edges, against its radius, and where its control
// points sit along that reach.
constexpr qreal smoothCornerReach = 1.28;
constexpr qreal smoothCornerControl = 0.25;
constexpr qreal shadowBlurRadius = 8;
constexpr QPointF shadowOffset(0, 2);
// Shadows kept for reuse: the bubble kinds times the short sizes showing at once.
constexpr std::size_t rememberedShadows = 16;

// A bubble's outline in a scene, to blur its shadow the way the widgets do.
class BubbleOutlineItem : public QGraphicsItem {
public:
    BubbleOutlineItem(QRectF rect, std::function<void(QPainter&, const QRectF&)> paint)
        : rect_(rect)
        , paint_(std::move(paint))
    {
    }

    // The outline is painted into exactly this rectangle. The effect adds the room for its blur by
    // itself.
    QRectF boundingRect() const override { return rect_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override { paint_(*painter, rect_); }

private:
    QRectF rect_;
    std::function<void(QPainter&, const QRectF&)> paint_;
};

// Draws a bubble's shadow, cut into nine parts by the slices: the corners as they are, the edges
// stretched along the target. Past the corners the shadow is clear under the bubble, so the edges
// are drawn only outside it (the margins around the bubble) and the middle not at all: stretched
// over a long answer, those clear parts would cost more than all the rest.
void drawShadowRing(QPainter& painter, const QRect& target, const QMargins& slices, const QMargins& around,
                    const QPixmap& shadow)
{
    const qreal ratio = shadow.devicePixelRatio();
    const QSizeF size = shadow.deviceIndependentSize();
    const qreal sx[4] = {0, qreal(slices.left()), size.width() - slices.right(), size.width()};
    const qreal sy[4] = {0, qreal(slices.top()), size.height() - slices.bottom(), size.height()};
    // QRect's right and bottom are the last pixels inside it, so one is added to get the outer
    // edge.
    const qreal tx[4] = {qreal(target.left()), qreal(target.left() + slices.left()),
                         qreal(target.right() + 1 - slices.right()), qreal(target.right() + 1)};
    const qreal ty[4] = {qreal(target.top()), qreal(target.top() + slices.top()),
                         qreal(target.bottom() + 1 - slices.bottom()), qreal(target.bottom() + 1)};
    // How far each column and row of parts reaches into the target and the shadow, as the edge
    // parts are cut to the outside of the bubble.
    const auto span = [](const qreal* edges, int index, int outsideStart, int outsideEnd, bool isEdge) {
        // Corners keep their full slice, while an edge part is cut to the margin outside the
        // bubble: with a left margin of 8, the left edge covers 0 to 8 only. An edge never comes
        // with index 1 here, as the middle part is skipped by the loop.
        if (!isEdge)
            return std::pair(edges[index], edges[index + 1]);
        return index == 0 ? std::pair(edges[0], edges[0] + outsideStart) : std::pair(edges[3] - outsideEnd, edges[3]);
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue;
            const bool sideEdge = row == 1;
            const bool endEdge = column == 1;
            const auto [toLeft, toRight] = span(tx, column, around.left(), around.right(), sideEdge);
            const auto [fromLeft, fromRight] = span(sx, column, around.left(), around.right(), sideEdge);
            const auto [toTop, toBottom] = span(ty, row, around.top(), around.bottom(), endEdge);
            const auto [fromTop, fromBottom] = span(sy, row, around.top(), around.bottom(), endEdge);
            const QRectF to(QPointF(toLeft, toTop), QPointF(toRight, toBottom));
            if (to.isEmpty())
                continue;
            // The slices are in logical units, but drawPixmap takes its source rectangle in the
            // pixmap's own pixels. At a ratio of 2, a logical 8 is pixel 16.
            const QRectF from(QPointF(fromLeft, fromTop) * ratio, QPointF(fromRight, fromBottom) * ratio);
            painter.drawPixmap(to, shadow, from);
        }
    }
}

} // namespace

QPainterPath ChatBubbleShape::path(const QRectF& rect) const
{
    // No corner may reach past half the shorter side, or neighbouring corners would overlap. A
    // radius of 16 reaches 20.48, but only 15 in a rectangle 30 high.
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
    // Both control points lie a quarter of the reach from the corner, on the two edges that meet
    // there: 5.12 for a reach of 20.48. The curve therefore leaves and joins the edges along their
    // own direction.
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

// The fill must be callable, as every paint calls it; the border may be empty, which means no
// outline. followHolder has to be called here because a parent given to the base constructor is
// set before this class's event() can take part.
ChatBubbleFrame::ChatBubbleFrame(ChatBubbleShape shape, std::function<QColor()> fill, std::function<QColor()> border,
                                 QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
    , fill_(std::move(fill))
    , border_(std::move(border))
{
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    followHolder();
}

QColor ChatBubbleFrame::shadowColour()
{
    return QColor::fromRgbF(20 / 255.0, 10 / 255.0, 0, 0.04);
}

QMargins ChatBubbleFrame::shadowMargins()
{
    // The blur spreads its radius every way from the shape moved down by the offset.
    const int blur = int(shadowBlurRadius);
    const int drop = int(shadowOffset.y());
    // A blur of 8 and a drop of 2 give 8 at the left, 6 above, 8 at the right and 10 below.
    return {blur, blur - drop, blur, blur + drop};
}

// Serves both the screen and the image the shadow is blurred from, so the shadow follows the same
// outline as the bubble.
void ChatBubbleFrame::paintBubble(QPainter& painter, const QRectF& rect) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (!border_) {
        painter.fillPath(shape_.path(rect), fill_());
        return;
    }
    // The stroke runs along the edge, half of it inside.
    const QPainterPath outline = shape_.path(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(outline, fill_());
    painter.strokePath(outline, QPen(border_(), 1));
}

// Rounded up, so that rows and columns beyond it are straight: a radius of 16 gives 20.48, hence
// 21.
int ChatBubbleFrame::cornerReach() const
{
    return int(std::ceil(std::max({shape_.topLeft, shape_.topRight, shape_.bottomRight, shape_.bottomLeft})
                         * smoothCornerReach));
}

void ChatBubbleFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Past its corners a bubble runs straight: its ends come from a bubble only as tall as its
    // corners, and between them its rows are filled plainly. Rasterising the whole outline of a
    // long answer's bubble would cost more than drawing its text.
    const int end = cornerReach() + 1;
    // With radii of 16 an end is 22 high. A bubble of 300 leaves 256 plain rows between its ends,
    // and one of 44 or less is painted whole.
    const int middle = height() - 2 * end;
    if (middle <= 0) {
        paintBubble(painter, QRectF(rect()));
        return;
    }
    // A shape of two ends' height is just tall enough that the height limit in path() doesn't
    // squeeze the corners: half of 44 is 22, more than the 20.48 they reach.
    const QRectF ends(0, 0, width(), 2 * end);
    painter.save();
    painter.setClipRect(QRect(0, 0, width(), end), Qt::IntersectClip);
    paintBubble(painter, ends);
    painter.restore();
    painter.save();
    painter.setClipRect(QRect(0, height() - end, width(), end), Qt::IntersectClip);
    // The same short shape, moved down until its bottom meets the widget's, shows its lower half
    // through this clip. The clip of the top end must be restored before, or nothing would be
    // drawn here.
    paintBubble(painter, ends.translated(0, height() - 2 * end));
    painter.restore();
    // The outline's straight sides are one whole pixel each, the fill between them.
    const QRect rows(0, end, width(), middle);
    if (!border_) {
        painter.fillRect(rows, fill_());
        return;
    }
    const QColor border = border_();
    painter.fillRect(rows.adjusted(1, 0, -1, 0), fill_());
    painter.fillRect(QRect(rows.left(), rows.top(), 1, middle), border);
    painter.fillRect(QRect(rows.right(), rows.top(), 1, middle), border);
}

// Expects a painter in the parent's coordinates, as the target comes from geometry().
void ChatBubbleFrame::paintShadow(QPainter& painter) const
{
    if (size().isEmpty())
        return;
    // Past its corners the outline runs straight, and so does its shadow: a copy of the shape as
    // small as keeps its corners and their blur apart holds every column and row the shadow has.
    const int reach = cornerReach() + 3 * int(shadowBlurRadius);
    // With radii of 16 the reach is 21 + 24 = 45, so the copy is at most 91 by 91. A bubble of 600
    // by 400 uses that size, one of 600 by 40 uses 91 by 40.
    const QSize source(std::min(width(), 2 * reach + 1), std::min(height(), 2 * reach + 1));
    // Bubbles of one kind and a size past their corners share one shadow.
    struct Blurred {
        QSize source;
        qreal ratio;
        ChatBubbleShape shape;
        QRgb fill;
        QRgb border;
        QPixmap shadow;
    };
    // Shared by all frames for as long as the program runs. The colours are part of the key, so a
    // change of appearance leads to new entries instead of showing old shadows.
    static std::vector<Blurred> blurred;
    const qreal ratio = devicePixelRatioF();
    const QRgb fill = fill_().rgba();
    const QRgb border = border_ ? border_().rgba() : 0;
    auto found = std::find_if(blurred.begin(), blurred.end(), [&](const Blurred& entry) {
        return entry.source == source && entry.ratio == ratio && entry.shape == shape_ && entry.fill == fill
               && entry.border == border;
    });
    if (found == blurred.end()) {
        // The entry added first goes, however recently it was used. Making room before adding
        // keeps the list at its limit.
        if (blurred.size() >= rememberedShadows)
            blurred.erase(blurred.begin());
        blurred.push_back({source, ratio, shape_, fill, border, QPixmap::fromImage(shadowImage(source, ratio))});
        // Adding may move the vector's storage, so the iterator has to be taken again.
        found = blurred.end() - 1;
    }
    const QPixmap& shadow = found->shadow;
    const QMargins around = shadowMargins();
    // The slices leave exactly one logical column and row to stretch. For a copy 91 wide, the
    // image is 107 wide and splits into 53, 1 and 53; for one 91 high, the height splits into 51,
    // 1 and 55.
    const int left = (source.width() - 1) / 2;
    const int top = (source.height() - 1) / 2;
    const QMargins slices(around.left() + left, around.top() + top, around.right() + source.width() - 1 - left,
                          around.bottom() + source.height() - 1 - top);
    drawShadowRing(painter, geometry().marginsAdded(around), slices, around, shadow);
}

QImage ChatBubbleFrame::shadowImage(QSize source, qreal ratio) const
{
    // The same blur the widgets' drop shadow draws, of the bubble as it paints itself.
    QGraphicsScene scene;
    // The scene owns the item once it is added, and the item owns its effect, so both go when the
    // scene leaves this function. The callback's hold on this frame ends with them.
    auto* bubble = new BubbleOutlineItem(QRectF(QPointF(0, 0), source),
                                         [this](QPainter& painter, const QRectF& rect) { paintBubble(painter, rect); });
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(shadowColour());
    shadow->setBlurRadius(shadowBlurRadius);
    shadow->setOffset(shadowOffset);
    bubble->setGraphicsEffect(shadow);
    scene.addItem(bubble);
    // Begins at (-8, -6) when the bubble stands at the origin, so that the whole blur fits in the
    // image.
    const QRect area = QRect(QPoint(0, 0), source).marginsAdded(shadowMargins());
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), QRectF(area));
    // Under the bubble the bubble paints itself: keep only what lies outside it.
    painter.setRenderHint(QPainter::Antialiasing);
    // This mode clears what is already there wherever opaque colour is drawn, so filling the
    // outline cuts the bubble out and leaves the ring around it.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // scene.render set its own mapping only for its call. Moving by (8, 6) puts the bubble's
    // origin where it was rendered.
    painter.translate(-area.topLeft());
    painter.fillPath(shape_.path(QRectF(QPointF(0, 0), source)), Qt::black);
    return image;
}

bool ChatBubbleFrame::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Without this the shadow would go on being painted with the former parent.
        followHolder();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The holder repaints the bubble's own rectangle; the shadow reaches past it.
        refreshShadowArea();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The filter runs before the parent handles its paint event, so the shadow lies under whatever the
// parent paints there and under its child widgets. The event is passed on afterwards, and the clip
// keeps the drawing within the region being repainted.
bool ChatBubbleFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == holder_ && event->type() == QEvent::Paint && isVisible()) {
        QPainter painter(holder_);
        painter.setClipRegion(static_cast<QPaintEvent*>(event)->region());
        paintShadow(painter);
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps the filter on the current parent only. The parent deletes its children, so the frame does
// not outlive the holder it points to.
void ChatBubbleFrame::followHolder()
{
    if (holder_ == parentWidget())
        return;
    if (holder_)
        holder_->removeEventFilter(this);
    holder_ = parentWidget();
    if (holder_)
        holder_->installEventFilter(this);
}

// When a move or resize arrives, geometry() already tells the new place, so the old one is
// remembered in shadowed_. Both areas are repainted: after a move from a top of 10 to 50, the
// shadow at 10 is cleared and the one at 50 drawn. A hidden bubble leaves a null rectangle, with
// nothing to clear next time.
void ChatBubbleFrame::refreshShadowArea()
{
    if (!holder_)
        return;
    const QMargins around = shadowMargins();
    if (!shadowed_.isNull())
        holder_->update(shadowed_.marginsAdded(around));
    shadowed_ = isVisible() ? geometry() : QRect();
    if (!shadowed_.isNull())
        holder_->update(shadowed_.marginsAdded(around));
}

QPixmap actionIconTile(const QString& systemName, qreal devicePixelRatio)
{
    // Sized in device pixels and then marked with the ratio: at 2 the tile holds 48 by 48 pixels
    // but still draws as 24 by 24.
    QPixmap tile(QSize(actionTileSide, actionTileSide) * devicePixelRatio);
    tile.setDevicePixelRatio(devicePixelRatio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    // The half-point inset keeps the one-point border inside the tile, from its outer edge to one
    // point in.
    square.addRoundedRect(QRectF(0.5, 0.5, actionTileSide - 1, actionTileSide - 1), actionTileRadius, actionTileRadius);
    painter.fillPath(square, Palette::panelBackground());
    painter.strokePath(square, QPen(Palette::border(), 1));
    const QPixmap glyph = Symbols::pixmap(systemName, actionTileSymbolSize, Palette::mutedInk(), devicePixelRatio);
    const QSizeF glyphSize = glyph.deviceIndependentSize();
    // Centred by its logical size, since its pixel count grows with the ratio: a glyph 12 wide
    // starts at 6.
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
    // The tile is made anew at each paint, so the repaint on an appearance change is enough to
    // pick up new colours.
    painter.drawPixmap(QPointF(0, 0), actionIconTile(systemName_, devicePixelRatioF()));
}

ChatCopyButton::ChatCopyButton(std::function<QString()> text, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , scheduler_([this](std::chrono::milliseconds delay, std::function<void()> action) {
        // Passing this as the context drops a pending action when the control is destroyed, so a
        // late reset can't reach it.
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
    // The hidden state is set by hand because shown_ starts false and setShown(false) would return
    // at once.
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    button_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The text is asked for at the moment of the copy, so it is whatever the message holds then.
void ChatCopyButton::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text_());
    setCopied(true);
    scheduler_(copiedResetDelay, [this] { setCopied(false); });
}

// The signal goes out only on a real change, so a second copy while the check mark shows emits
// nothing.
void ChatCopyButton::setCopied(bool copied)
{
    if (copied == copied_)
        return;
    copied_ = copied;
    button_->setSystemName(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    emit copiedChanged(copied_);
}

// Hiding changes only opacity and mouse handling, so the control keeps its room in the line.
// Clicks are let in or shut out at once, before the fade has run.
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
    // No start value is set, so the fade starts from the opacity of that moment: hidden at 0.5, it
    // goes from 0.5 to 0. The animation frees itself when it stops.
    auto* fade = new QPropertyAnimation(opacity_, "opacity", this);
    fade->setDuration(150);
    fade->setEasingCurve(Easing::easeInOut());
    fade->setEndValue(target);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The scheduled actions hold a plain pointer to this control, so a replacement must not run one
// after the control is gone.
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
    // Written once, in the system's time zone and the default locale at construction.
    time_->setText(timeText(date));
    line->addWidget(time_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChatMetaLine::timeText(Timestamp date, const QTimeZone& zone, const QLocale& locale)
{
    // The j in the skeleton stands for the hour form the locale prefers, so the locale decides
    // between 12 and 24 hours.
    return date_formatter::fromSkeleton(date, QStringLiteral("jmm"), zone, locale);
}

// The message owns the action and is also the context of the connection, so neither outlives it.
// The menu lists the widget's actions, so others added to the message appear in it too.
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
    // With this policy Qt leaves the request to the parent widget, so it climbs to the message
    // whose menu addCopyMenuAction set up.
    widget.setContextMenuPolicy(Qt::NoContextMenu);
}

void retireMessagePart(QWidget* part)
{
    discardWidget(part);
}

} // namespace keldra
