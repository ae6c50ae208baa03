#include "settings/views/MacSettingsOverlay.h"

#include "app/AppState.h"
#include "settings/views/MacSettingsColors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace keldra {

namespace {

constexpr QSize panelMaximum(760, 600);
constexpr QMargins panelInsets(12, 4, 12, 12);

} // namespace

MacSettingsOverlay::MacSettingsOverlay(AppState& appState, bool besideSidebar, MacSettingsView::PageFactory pageFactory,
                                       QWidget* parent)
    : QWidget(parent)
    , appState_(appState)
    , besideSidebar_(besideSidebar)
    , panel_(new MacSettingsView(appState, std::move(pageFactory), this))
{
    setObjectName(QStringLiteral("settings.overlay"));
    setFocusPolicy(Qt::ClickFocus);
    if (parent) {
        parent->installEventFilter(this);
        followParent();
    }
}

int MacSettingsOverlay::leadingInset() const
{
    return besideSidebar_ ? sidebarInset : 0;
}

void MacSettingsOverlay::close()
{
    appState_.setSettingsSection(std::nullopt);
}

bool MacSettingsOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followParent();
    return QWidget::eventFilter(watched, event);
}

void MacSettingsOverlay::followParent()
{
    const QRect host = parentWidget()->rect();
    setGeometry(host.adjusted(leadingInset(), 0, 0, 0));
}

void MacSettingsOverlay::layoutPanel()
{
    const QRect room = rect().adjusted(0, dragStripHeight, 0, 0).marginsRemoved(panelInsets);
    const QSize size = room.size().boundedTo(panelMaximum).expandedTo(QSize(0, 0));
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(room.center());
    panel_->setGeometry(frame);
}

void MacSettingsOverlay::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), MacSettingsColors::dim.current());
}

void MacSettingsOverlay::resizeEvent(QResizeEvent* event)
{
    layoutPanel();
    QWidget::resizeEvent(event);
}

void MacSettingsOverlay::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || panel_->geometry().contains(at)) {
        event->accept();
        return;
    }
    if (at.y() < dragStripHeight) {
        if (QWindow* window = this->window()->windowHandle())
            window->startSystemMove();
    } else {
        close();
    }
    event->accept();
}

void MacSettingsOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacSettingsOverlay::showEvent(QShowEvent* event)
{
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
    QWidget* active = QApplication::activeWindow();
    if (active && focusBeforeOpening_ && focusBeforeOpening_->window() == active)
        focusBeforeOpening_->setFocus(Qt::OtherFocusReason);
    focusBeforeOpening_ = nullptr;
}

} // namespace keldra
