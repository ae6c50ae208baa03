#include "chat/views/MacMinimizableChatBar.h"

#include "app/MacWindowDefaults.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/LayoutItems.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace keldra {

namespace {

constexpr double chatBarControlSide = 22;
constexpr int chatBarFadeMilliseconds = 200;

// Every bar on screen, so that a fold reaches all of them.
std::set<MacMinimizableChatBar*>& liveChatBars()
{
    static std::set<MacMinimizableChatBar*> bars;
    return bars;
}

QColor chatBarShadow()
{
    return QColor(20, 10, 0, int(0.06 * 255));
}

bool chatBarAnimates(const QWidget& bar)
{
    return bar.isVisible() && !MotionPreference::shared().reduceMotion();
}

// Moves the widget from `from` to where it is now, ease-in-out, as it fades; `done` runs at the end.
void chatBarSlide(QWidget* widget, QPoint from, QPoint to, std::function<void()> done = {})
{
    auto* animation = new QPropertyAnimation(widget, "pos", widget);
    animation->setDuration(chatBarFadeMilliseconds);
    animation->setEasingCurve(Easing::easeInOut());
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (done)
        QObject::connect(animation, &QPropertyAnimation::finished, widget, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The two controls: a round minimise button and the show tab, square at the bottom. Each is its
// visible shape plus room for its soft shadow; only the shape takes clicks.
class ChatBarControl final : public QAbstractButton {
public:
    enum class Kind { minimize, show };

    ChatBarControl(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind)
    {
        const bool minimize = kind == Kind::minimize;
        setObjectName(minimize ? QStringLiteral("chat-bar-minimize") : QStringLiteral("chat-bar-show"));
        setAccessibleName(minimize ? tr("Minimize chat") : tr("Show chat"));
        setToolTip(accessibleName());
        setCursor(Qt::PointingHandCursor);
        setFixedSize(shapeSize().grownBy(shadowRoom()));
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    QSize shapeSize() const { return kind_ == Kind::minimize ? QSize(22, 22) : QSize(52, 22); }
    // Blur radius around the shadow's offset: 4 down by 1 for the button, 6 up by 1 for the tab,
    // which sits on the bottom edge and so has none below.
    QMargins shadowRoom() const
    {
        return kind_ == Kind::minimize ? QMargins(4, 3, 4, 5) : QMargins(6, 7, 6, 0);
    }
    QRect shapeRect() const { return QRect(QPoint(shadowRoom().left(), shadowRoom().top()), shapeSize()); }

protected:
    bool hitButton(const QPoint& position) const override { return shapeRect().contains(position); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(shapeRect().topLeft());
        const QRectF area = QRectF(QPointF(0, 0), QSizeF(shapeSize())).adjusted(0.5, 0.5, -0.5, kind_ == Kind::show ? 0 : -0.5);
        QPainterPath shape;
        if (kind_ == Kind::minimize)
            shape.addEllipse(area);
        else {
            constexpr qreal radius = 9;
            shape.moveTo(area.bottomLeft());
            shape.lineTo(area.left(), area.top() + radius);
            shape.cubicTo(area.left(), area.top() + radius * 0.45, area.left() + radius * 0.45, area.top(),
                          area.left() + radius, area.top());
            shape.lineTo(area.right() - radius, area.top());
            shape.cubicTo(area.right() - radius * 0.45, area.top(), area.right(), area.top() + radius * 0.45,
                          area.right(), area.top() + radius);
            shape.lineTo(area.bottomRight());
            shape.closeSubpath();
        }
        paintShadow(painter, shape);
        painter.fillPath(shape, Palette::panelBackground());
        painter.setPen(QPen(Palette::border(), 1));
        painter.drawPath(shape);
        const qreal ratio = devicePixelRatioF();
        if (kind_ == Kind::minimize) {
            const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.down"), 10, Palette::mutedInk(), ratio);
            painter.drawPixmap(QPointF((area.width() - 10) / 2.0 + 0.5, (area.height() - 10) / 2.0 + 0.5), chevron);
            return;
        }
        const QPixmap bubble = Symbols::pixmap(QStringLiteral("bubble.left"), 11, Palette::accent(), ratio);
        const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.up"), 8, Palette::accent(), ratio);
        const qreal start = (area.width() - (11 + 5 + 8)) / 2.0;
        painter.drawPixmap(QPointF(start, (area.height() - 11) / 2.0), bubble);
        painter.drawPixmap(QPointF(start + 16, (area.height() - 8) / 2.0), chevron);
    }

private:
    // The shape offset and spread in rings of falling strength, a blur of the given radius.
    void paintShadow(QPainter& painter, const QPainterPath& shape) const
    {
        const bool minimize = kind_ == Kind::minimize;
        const int radius = minimize ? 4 : 6;
        const QPainterPath cast = shape.translated(0, minimize ? 1 : -1);
        QColor ring = chatBarShadow();
        ring.setAlphaF(chatBarShadow().alphaF() / radius);
        painter.save();
        painter.setBrush(Qt::NoBrush);
        for (int spread = radius; spread >= 1; --spread) {
            painter.setPen(QPen(ring, 2.0 * spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(cast);
        }
        painter.restore();
        painter.fillPath(cast, chatBarShadow());
    }

    Kind kind_;
};

} // namespace

MacMinimizableChatBar::MacMinimizableChatBar(Defaults& defaults, double bottomPadding, QSizeF controlOffset,
                                             ContentFactory content, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
    , bottomPadding_(bottomPadding)
    , controlOffset_(controlOffset)
    , makeContent_(std::move(content))
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("chat-bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    column_->setSpacing(0);
    liveChatBars().insert(this);
    shownMinimized_ = !minimized();
    rebuild();
}

MacMinimizableChatBar::~MacMinimizableChatBar()
{
    liveChatBars().erase(this);
}

bool MacMinimizableChatBar::minimized() const
{
    return mac_window_defaults::chatBarMinimized.read(defaults_);
}

void MacMinimizableChatBar::setMinimized(bool minimized)
{
    mac_window_defaults::chatBarMinimized.write(defaults_, minimized);
    for (MacMinimizableChatBar* bar : liveChatBars()) {
        if (&bar->defaults_ == &defaults_)
            bar->rebuild();
    }
}

// Folded, the content is destroyed: what it shows lives with its owner, not with the bar.
void MacMinimizableChatBar::rebuild()
{
    const bool folded = minimized();
    if (folded == shownMinimized_)
        return;
    shownMinimized_ = folded;
    // What leaves sinks to the bottom edge as it fades: a picture of it, the views being gone.
    if (chatBarAnimates(*this) && width() > 0 && height() > 0) {
        auto* leaving = new QLabel(this);
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        leaving->setPixmap(grab());
        leaving->setGeometry(rect());
        leaving->show();
        chatBarSlide(leaving, QPoint(0, 0), QPoint(0, height()));
        fade::to(leaving, 0, chatBarFadeMilliseconds, [leaving] { leaving->deleteLater(); });
    }
    while (QLayoutItem* item = column_->takeAt(0))
        delete item;
    delete content_;
    content_ = nullptr;
    // The control that was clicked is still delivering its click.
    for (QAbstractButton* control : {minimize_, show_}) {
        discardWidget(control);
    }
    minimize_ = nullptr;
    show_ = nullptr;
    if (folded) {
        column_->setContentsMargins(0, 0, 0, 0);
        show_ = new ChatBarControl(ChatBarControl::Kind::show, this);
        connect(show_, &QAbstractButton::clicked, this, [this] { setMinimized(false); });
        column_->addStretch(1);
        column_->addWidget(show_, 0, Qt::AlignHCenter | Qt::AlignBottom);
        show_->show();
    }
    else {
        // Room above for a control shifted upward out of the content.
        column_->setContentsMargins(0, int(std::max(0.0, -controlOffset_.height())), 0, int(bottomPadding_));
        content_ = makeContent_ ? makeContent_(this) : nullptr;
        if (content_) {
            column_->addWidget(content_);
            content_->show();
        }
        minimize_ = new ChatBarControl(ChatBarControl::Kind::minimize, this);
        connect(minimize_, &QAbstractButton::clicked, this, [this] { setMinimized(true); });
        minimize_->show();
    }
    // The new views were shown at once, not by the layout's queued show, so that the size the bar
    // asks for counts them when its host places it on the signal below.
    column_->activate();
    updateGeometry();
    placeControl();
    // What comes in rises from the bottom edge as it fades in; on the first build it is simply there.
    if (chatBarAnimates(*this)) {
        for (QWidget* arriving : {content_, static_cast<QWidget*>(minimize_), static_cast<QWidget*>(show_)}) {
            if (!arriving)
                continue;
            fade::to(arriving, 0, 0);
            fade::to(arriving, 1, chatBarFadeMilliseconds);
            const QPoint place = arriving->pos();
            QPointer<MacMinimizableChatBar> bar(this);
            chatBarSlide(arriving, QPoint(place.x(), std::max(place.y(), height())), place, [bar] {
                // The layout may have moved while the view rose.
                if (bar) {
                    bar->column_->invalidate();
                    bar->placeControl();
                }
            });
        }
    }
    else if (isVisible()) {
        for (QWidget* arriving : {content_, static_cast<QWidget*>(minimize_), static_cast<QWidget*>(show_)}) {
            if (arriving)
                fade::to(arriving, 1, 0);
        }
    }
    emit minimizedChanged();
}

void MacMinimizableChatBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControl();
}

void MacMinimizableChatBar::placeControl()
{
    if (!minimize_ || !content_)
        return;
    column_->activate();
    const QRect area = content_->geometry();
    const QMargins room = static_cast<ChatBarControl*>(minimize_)->shadowRoom();
    minimize_->move(int(area.right() + 1 - chatBarControlSide + controlOffset_.width()) - room.left(),
                    int(area.top() + controlOffset_.height()) - room.top());
    minimize_->raise();
}

} // namespace keldra
