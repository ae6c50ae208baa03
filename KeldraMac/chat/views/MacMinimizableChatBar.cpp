#include "chat/views/MacMinimizableChatBar.h"

#include "app/MacWindowDefaults.h"
#include "ui/Appearance.h"
#include "ui/Fade.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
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

// The two controls: a round minimise button and the show tab, square at the bottom.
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
        setFixedSize(minimize ? QSize(22, 22) : QSize(52, 22));
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, kind_ == Kind::show ? 0 : -1);
        QPainterPath shape;
        if (kind_ == Kind::minimize)
            shape.addEllipse(area);
        else {
            constexpr qreal radius = 9;
            shape.moveTo(area.bottomLeft());
            shape.lineTo(area.left(), area.top() + radius);
            shape.quadTo(area.topLeft(), QPointF(area.left() + radius, area.top()));
            shape.lineTo(area.right() - radius, area.top());
            shape.quadTo(area.topRight(), QPointF(area.right(), area.top() + radius));
            shape.lineTo(area.bottomRight());
            shape.closeSubpath();
        }
        painter.fillPath(shape.translated(0, kind_ == Kind::show ? -1 : 1), chatBarShadow());
        painter.fillPath(shape, Palette::cardBackground());
        painter.setPen(QPen(Palette::border(), 1));
        painter.drawPath(shape);
        const qreal ratio = devicePixelRatioF();
        if (kind_ == Kind::minimize) {
            const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.down"), 10, Palette::secondaryText(), ratio);
            painter.drawPixmap(QPointF((width() - 10) / 2.0, (height() - 10) / 2.0), chevron);
            return;
        }
        const QPixmap bubble = Symbols::pixmap(QStringLiteral("bubble.left"), 11, Palette::accent(), ratio);
        const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.up"), 8, Palette::accent(), ratio);
        const qreal start = (width() - (11 + 5 + 8)) / 2.0;
        painter.drawPixmap(QPointF(start, (height() - 11) / 2.0), bubble);
        painter.drawPixmap(QPointF(start + 16, (height() - 8) / 2.0), chevron);
    }

private:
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
    while (QLayoutItem* item = column_->takeAt(0))
        delete item;
    delete content_;
    content_ = nullptr;
    // The control that was clicked is still delivering its click.
    for (QAbstractButton* control : {minimize_, show_}) {
        if (control) {
            control->hide();
            control->deleteLater();
        }
    }
    minimize_ = nullptr;
    show_ = nullptr;
    if (folded) {
        column_->setContentsMargins(0, 0, 0, 0);
        show_ = new ChatBarControl(ChatBarControl::Kind::show, this);
        connect(show_, &QAbstractButton::clicked, this, [this] { setMinimized(false); });
        column_->addStretch(1);
        column_->addWidget(show_, 0, Qt::AlignHCenter | Qt::AlignBottom);
    }
    else {
        // Room above for a control shifted upward out of the content.
        column_->setContentsMargins(0, int(std::max(0.0, -controlOffset_.height())), 0, int(bottomPadding_));
        content_ = makeContent_ ? makeContent_(this) : nullptr;
        if (content_)
            column_->addWidget(content_);
        minimize_ = new ChatBarControl(ChatBarControl::Kind::minimize, this);
        connect(minimize_, &QAbstractButton::clicked, this, [this] { setMinimized(true); });
        minimize_->show();
    }
    placeControl();
    // What comes in fades in; on the first build it is simply there.
    if (isVisible()) {
        for (QWidget* arriving : {content_, static_cast<QWidget*>(minimize_), static_cast<QWidget*>(show_)}) {
            if (arriving) {
                fade::to(arriving, 0, 0);
                fade::to(arriving, 1, chatBarFadeMilliseconds);
            }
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
    minimize_->move(int(area.right() + 1 - chatBarControlSide + controlOffset_.width()),
                    int(area.top() + controlOffset_.height()));
    minimize_->raise();
}

} // namespace keldra
