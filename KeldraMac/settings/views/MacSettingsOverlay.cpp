/*
 * Covers the host with a dimmed layer that carries the settings panel, and turns input outside the
 * panel into closing the settings or moving the window. Closing just clears the section in
 * Navigation; the fade and the deletion happen in dismiss, which the host calls. The geometry runs
 * one way: the host's size and the eased sidebar inset set the overlay's rectangle, and its resize
 * places the panel. Showing and hiding the overlay remember and restore the keyboard focus.
 */
#include "settings/views/MacSettingsOverlay.h"

#include "app/Navigation.h"
#include "settings/views/MacSettingsColors.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Motion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace keldra {

namespace {

constexpr QSize panelMaximum(760, 600);
constexpr QMargins panelInsets(12, 4, 12, 12);

// The panel's shadow, black at 18 % blurred over 24 points and 8 points down, approximated by
// stacked translucent outlines. Painted here, not as a graphics effect on the panel: that effect
// would be nested in the overlay's fade, and Qt draws nested effects in the wrong place.
void paintPanelShadow(QPainter& painter, const QRectF& panel)
{
    constexpr qreal blur = 24;
    constexpr int layers = 12;
    const QPointF offset(0, 8);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Each of the 12 layers has an alpha of 0.015. They grow from 2 to 24 points, so all of them
    // overlap near the panel, giving about 17 % black, while the outermost 2 points get a single
    // layer.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f / layers));
    for (int layer = layers; layer >= 1; --layer) {
        const qreal grow = blur * layer / layers;
        const qreal radius = MacSettingsView::cornerRadius + grow;
        painter.drawRoundedRect(panel.translated(offset).adjusted(-grow, -grow, grow, grow), radius, radius);
    }
    painter.restore();
}

} // namespace

MacSettingsOverlay::MacSettingsOverlay(Navigation& navigation, bool besideSidebar,
                                       MacSettingsView::PageFactory pageFactory, QWidget* parent)
    : QWidget(parent)
    , navigation_(navigation)
    , besideSidebar_(besideSidebar)
    , panel_(new MacSettingsView(navigation, std::move(pageFactory), this))
{
    setObjectName(QStringLiteral("settings.overlay"));
    setFocusPolicy(Qt::ClickFocus);
    // Set directly, so a new overlay starts at its final inset without easing.
    shownInset_ = leadingInset();
    connect(&navigation_, &Navigation::sidebarCollapsedChanged, this, &MacSettingsOverlay::sidebarCollapsedChanged);
    if (parent) {
        parent->installEventFilter(this);
        followParent();
    }
}

int MacSettingsOverlay::leadingInset() const
{
    return besideSidebar_ && !navigation_.sidebarCollapsed() ? sidebarInset : 0;
}

void MacSettingsOverlay::sidebarCollapsedChanged()
{
    // Starts from the inset now on screen, not from the old target, so a second toggle during the
    // animation continues without a jump.
    const qreal from = shownInset_;
    const qreal to = leadingInset();
    motion::animate(this, "inset", motion::standard, Easing::easeInOut(), [this, from, to](qreal progress) {
        shownInset_ = motion::between(from, to, progress);
        if (parentWidget())
            followParent();
    });
}

void MacSettingsOverlay::close()
{
    navigation_.setSettingsSection(std::nullopt);
}

void MacSettingsOverlay::present()
{
    // Made transparent before show, or the overlay could flash at full strength before fading in.
    fade::to(this, 0, 0);
    show();
    raise();
    fade::to(this, 1, motion::standard);
}

void MacSettingsOverlay::dismiss()
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay may be destroyed with its host before the fade ends, which the QPointer detects.
    // deleteLater keeps the object alive until the callback has returned.
    fade::to(this, 0, motion::standard, [leaving = QPointer(this)] {
        if (leaving)
            leaving->deleteLater();
    });
}

bool MacSettingsOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followParent();
    // The base answer lets the host handle its own resize as well.
    return QWidget::eventFilter(watched, event);
}

void MacSettingsOverlay::followParent()
{
    const QRect host = parentWidget()->rect();
    // Moves the left edge alone: with an inset of 80 a host 1000 wide leaves an overlay of 920.
    setGeometry(host.adjusted(qRound(shownInset_), 0, 0, 0));
}

void MacSettingsOverlay::layoutPanel()
{
    // An overlay of 1000 by 700 leaves a room of 976 by 632, so the panel gets its full 760 by
    // 600. At 500 by 300 it shrinks to 476 by 232. In a very small host the room turns negative,
    // and expandedTo stops the size at zero.
    const QRect room = rect().adjusted(0, dragStripHeight, 0, 0).marginsRemoved(panelInsets);
    const QSize size = room.size().boundedTo(panelMaximum).expandedTo(QSize(0, 0));
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(room.center());
    panel_->setGeometry(frame);
}

void MacSettingsOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), MacSettingsColors::dim.current());
    paintPanelShadow(painter, panel_->geometry());
}

void MacSettingsOverlay::resizeEvent(QResizeEvent* event)
{
    layoutPanel();
    QWidget::resizeEvent(event);
}

void MacSettingsOverlay::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Accepted whatever the button, so a press does not pass through to the host. Presses that the
    // panel's children ignore also arrive here, hence the check against the panel's geometry.
    event->accept();
    if (event->button() != Qt::LeftButton || panel_->geometry().contains(at))
        return;
    // The strip at the top still moves the window while the settings cover it.
    if (at.y() < dragStripHeight) {
        if (QWindow* window = this->window()->windowHandle())
            window->startSystemMove();
        return;
    }
    close();
}

void MacSettingsOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || event->position().y() >= dragStripHeight
        || panel_->geometry().contains(event->position().toPoint()))
        return;
    // As on the desktop's own title bars: a double click maximises or restores the window.
    QWidget* top = window();
    // Flips the maximised bit alone and leaves the other window states as they are.
    top->setWindowState(top->windowState() ^ Qt::WindowMaximized);
}

void MacSettingsOverlay::keyPressEvent(QKeyEvent* event)
{
    // Reached from a focused child as well, since Qt hands a key event that a widget ignores on to
    // its parent.
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacSettingsOverlay::showEvent(QShowEvent* event)
{
    // The panel moves the focus to its rail on a later turn of the event loop, so the host's
    // widget still has it here.
    rememberFocus();
    QWidget::showEvent(event);
}

void MacSettingsOverlay::hideEvent(QHideEvent* event)
{
    restoreFocus();
    QWidget::hideEvent(event);
}

void MacSettingsOverlay::rememberFocus()
{
    QWidget* focused = QApplication::focusWidget();
    focusBeforeOpening_ = focused && !isAncestorOf(focused) ? focused : nullptr;
}

void MacSettingsOverlay::restoreFocus()
{
    // Focus goes back only within the active window, so that hiding the overlay does not change
    // the focus of a window in the background. The QPointer is null if the widget has been deleted
    // meanwhile.
    QWidget* active = QApplication::activeWindow();
    if (active && focusBeforeOpening_ && focusBeforeOpening_->window() == active)
        focusBeforeOpening_->setFocus(Qt::OtherFocusReason);
    focusBeforeOpening_ = nullptr;
}

} // namespace keldra
