/*
 * Turns a left press into a system move of the window, and a left double-click near the window's
 * top into the action the desktop setting names. The setting is read from gsettings at most once
 * into a static store; actionFor maps it to an action and perform carries that out.
 */
#include "ui/WindowDragArea.h"

#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWindow>

namespace keldra {

namespace {

// The desktop's title-bar double-click setting in its stored form; GNOME's
// "action-double-click-titlebar" is the one desktops here share.
std::optional<QString> readDesktopSetting()
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.wm.preferences"),
                                                  QStringLiteral("action-double-click-titlebar")});
    // A gsettings that cannot start, fails or takes longer than 500 ms gives no value, which
    // actionFor turns into zoom.
    if (!gsettings.waitForFinished(500) || gsettings.exitCode() != 0)
        return std::nullopt;
    // gsettings prints a string in single quotes with a newline after it; both must go before the
    // comparisons.
    const QString value = QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed().remove(u'\'');
    if (value == u"minimize")
        return QStringLiteral("Minimize");
    if (value == u"none")
        return QStringLiteral("None");
    return std::nullopt;
}

// The outer optional is empty until a setting is read or set; the inner one is empty when the read
// found nothing usable. A failed read is thus remembered and not tried again.
std::optional<std::optional<QString>>& storedSetting()
{
    static std::optional<std::optional<QString>> setting;
    return setting;
}

} // namespace

WindowDragArea::WindowDragArea(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

WindowDragArea::DoubleClickAction WindowDragArea::actionFor(const std::optional<QString>& stored)
{
    if (stored == u"Minimize")
        return DoubleClickAction::minimize;
    if (stored == u"None")
        return DoubleClickAction::none;
    if (stored == u"Fill")
        return DoubleClickAction::fill;
    return DoubleClickAction::zoom;
}

std::optional<QString> WindowDragArea::storedDoubleClickSetting()
{
    if (!storedSetting())
        storedSetting() = readDesktopSetting();
    return *storedSetting();
}

void WindowDragArea::setStoredDoubleClickSetting(std::optional<QString> stored)
{
    // Even an empty value fills the outer optional, so the desktop is not asked afterwards.
    storedSetting() = std::move(stored);
}

void WindowDragArea::perform(DoubleClickAction action, QWidget* window)
{
    switch (action) {
    case DoubleClickAction::zoom:
        window->setWindowState(window->windowState() ^ Qt::WindowMaximized);
        break;
    case DoubleClickAction::minimize:
        window->showMinimized();
        break;
    case DoubleClickAction::none:
        break;
    case DoubleClickAction::fill:
        // This sets the geometry and not the maximized state, so unlike zoom a second double-click
        // does not restore the old size.
        if (QScreen* screen = window->screen())
            window->setGeometry(screen->availableGeometry());
        break;
    }
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (QWindow* window = this->window()->windowHandle())
        window->startSystemMove();
    event->accept();
}

// Qt reports the second click of a pair here; a third click arrives as a press again.
void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    QWidget* window = this->window();
    // The band is measured from the window's top. For an area that starts at y = 40, a
    // double-click at its own y = 11 (51) runs the action, and one at y = 12 (52) starts a move.
    const QPoint inWindow = mapTo(window, event->position().toPoint());
    if (inWindow.y() < doubleClickBandHeight)
        perform(actionFor(storedDoubleClickSetting()), window);
    else if (QWindow* handle = window->windowHandle())
        handle->startSystemMove();
    event->accept();
}

} // namespace keldra
