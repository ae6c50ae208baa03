/*
 * Stands in for the system frame of a top-level window with frameless flags, three round buttons
 * that are children of the window, and resizing from the edges. The constructor sets the flags,
 * makes the buttons and then filters the events of both the widget and its native window. The
 * widget's events put the buttons back in place and on top, while the native window's mouse events
 * go through edgesAt to choose a cursor or start a system resize.
 */
#include "ui/WindowConfigurator.h"

#include "ui/Color.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace keldra {

namespace {

// A round title-bar button in the desktop's usual colours, with its glyph while hovered.
class WindowButton final : public QAbstractButton {
public:
    // The order matters: int(kind) indexes names, tips and fills, and makeButtons appends the
    // buttons in this order and connects them by index.
    enum class Kind { close, minimise, zoom };

    WindowButton(Kind kind, QWidget* parent)
        : QAbstractButton(parent), kind_(kind)
    {
        setFixedSize(WindowConfigurator::buttonSize, WindowConfigurator::buttonSize);
        setCursor(Qt::ArrowCursor);
        // With this attribute the button repaints when the pointer enters or leaves, which
        // paintEvent needs because its glyph and fill depend on underMouse.
        setAttribute(Qt::WA_Hover);
        static const char* const names[] = {"window-close", "window-minimise", "window-zoom"};
        static const char* const tips[] = {"Close", "Minimise", "Zoom"};
        setObjectName(QLatin1String(names[int(kind)]));
        setAccessibleName(QLatin1String(tips[int(kind)]));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const unsigned fills[] = {0xFF5F57, 0xFEBC2E, 0x28C840};
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool active = window()->isActiveWindow() || underMouse();
        painter.setPen(Qt::NoPen);
        painter.setBrush(active ? Color::fromHex(fills[int(kind_)]) : QColor(0x80, 0x80, 0x80, 0x66));
        painter.drawEllipse(rect());
        if (!underMouse())
            return;
        painter.setPen(QPen(QColor(0, 0, 0, 150), 1.2));
        // A 12-point button leaves a glyph square of 12 - 2 * 3.5 = 5 points a side.
        const QRectF glyph = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
        if (kind_ == Kind::close) {
            painter.drawLine(glyph.topLeft(), glyph.bottomRight());
            painter.drawLine(glyph.topRight(), glyph.bottomLeft());
        } else {
            painter.drawLine(QPointF(glyph.left(), glyph.center().y()), QPointF(glyph.right(), glyph.center().y()));
            if (kind_ == Kind::zoom)
                painter.drawLine(QPointF(glyph.center().x(), glyph.top()), QPointF(glyph.center().x(), glyph.bottom()));
        }
    }

private:
    Kind kind_;
};

} // namespace

WindowConfigurator::WindowConfigurator(QWidget* window)
    : QObject(window), window_(window)
{
    applyChrome(window);
    makeButtons();
    window->installEventFilter(this);
    window->setMouseTracking(true);
    // A widget that is not native yet has no handle here; the WinIdChange case in eventFilter
    // installs the filter once there is one.
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(this);
}

bool WindowConfigurator::applyChrome(QWidget* window)
{
    const Qt::WindowFlags wanted = window->windowFlags() | Qt::FramelessWindowHint | Qt::Window;
    if (window->windowFlags() == wanted)
        return false;
    const bool wasVisible = window->isVisible();
    window->setWindowFlags(wanted);
    // setWindowFlags hides a visible window, so without this a window already on screen would
    // vanish.
    if (wasVisible)
        window->show();
    return true;
}

void WindowConfigurator::makeButtons()
{
    for (const auto kind : {WindowButton::Kind::close, WindowButton::Kind::minimise, WindowButton::Kind::zoom})
        buttons_.append(new WindowButton(kind, window_));
    connect(static_cast<QAbstractButton*>(buttons_[0].data()), &QAbstractButton::clicked, window_, &QWidget::close);
    connect(static_cast<QAbstractButton*>(buttons_[1].data()), &QAbstractButton::clicked, window_,
            &QWidget::showMinimized);
    connect(static_cast<QAbstractButton*>(buttons_[2].data()), &QAbstractButton::clicked, window_, [this] {
        // The exclusive or flips the maximized bit alone: a second click restores the window, and
        // other state bits stay as they were.
        window_->setWindowState(window_->windowState() ^ Qt::WindowMaximized);
    });
    positionButtons();
}

QList<QWidget*> WindowConfigurator::buttons() const
{
    QList<QWidget*> list;
    for (const auto& button : buttons_)
        list.append(button);
    return list;
}

void WindowConfigurator::positionButtons()
{
    for (qsizetype i = 0; i < buttons_.size(); ++i) {
        // A button deleted with its parent or elsewhere leaves a null pointer here. Its slot stays
        // in the list, so the other indexes still match buttonXs.
        if (!buttons_[i])
            continue;
        buttons_[i]->move(buttonXs[i], buttonTop);
        buttons_[i]->raise();
        // The fill depends on whether the window is active, and a move to the same place repaints
        // nothing, so a change of focus needs this update.
        buttons_[i]->update();
    }
}

bool WindowConfigurator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        // A new child is stacked above its older siblings and could cover the buttons, so they are
        // raised again.
        case QEvent::ChildAdded:
            positionButtons();
            break;
        case QEvent::WinIdChange:
            // A new native window does not carry the old one's filter, so edge resizing would stop
            // without this. Installing the filter twice on one handle does not make it run twice.
            if (QWindow* handle = window_->windowHandle())
                handle->installEventFilter(this);
            break;
        default:
            break;
        }
        // False lets the window handle the event itself as well.
        return false;
    }
    return handleEdgeEvent(event);
}

Qt::Edges WindowConfigurator::edgesAt(QPointF position) const
{
    // In an 800 by 600 window, x = 5 lies on the left edge and x = 794 on the right (794 >= 800 -
    // 6), while x = 793 lies on neither. The x and y tests are independent, so a corner yields two
    // edges. A maximized or full-screen window yields none.
    Qt::Edges edges;
    if (!window_ || window_->isMaximized() || window_->isFullScreen())
        return edges;
    const QRect bounds = window_->rect();
    if (position.x() < resizeBorder)
        edges |= Qt::LeftEdge;
    if (position.x() >= bounds.width() - resizeBorder)
        edges |= Qt::RightEdge;
    if (position.y() < resizeBorder)
        edges |= Qt::TopEdge;
    if (position.y() >= bounds.height() - resizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

// Seen on the native window before any child widget: presses on the border resize the window.
bool WindowConfigurator::handleEdgeEvent(QEvent* event)
{
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edgesAt(mouse->position());
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle)
        return false;
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // Top left and bottom right share one diagonal and its cursor; the other two corners
            // take the opposite one.
            const bool mainDiagonal = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
            handle->setCursor(mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else if (horizontal) {
            handle->setCursor(Qt::SizeHorCursor);
        } else if (vertical) {
            handle->setCursor(Qt::SizeVerCursor);
        } else {
            handle->unsetCursor();
        }
        // Moves are not consumed, so the widgets under the pointer still receive them.
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges)
        return handle->startSystemResize(edges);
    return false;
}

} // namespace keldra
