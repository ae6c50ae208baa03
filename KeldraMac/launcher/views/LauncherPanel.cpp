#include "launcher/views/LauncherPanel.h"

#include "launcher/LauncherController.h"
#include "launcher/views/LauncherCreateView.h"
#include "launcher/views/LauncherImportView.h"
#include "launcher/views/LauncherSearchView.h"
#include "platform/X11FloatingWindow.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace keldra {

namespace {

constexpr int cardRadius = 26;

// The card draws itself; the panel around it stays clear. Its shape is drawn once per size and
// look and then copied: filling a shape that large hands its rows to the paint threads, which
// costs a showing more than all its content.
class LauncherCard : public QWidget {
public:
    using QWidget::QWidget;
    qreal opacity = 1.0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        const QColor surface = surfaceColor();
        const QColor border = borderColor();
        if (shape_.deviceIndependentSize() != QSizeF(size()) || shape_.devicePixelRatio() != ratio ||
            surface != shapeSurface_ || border != shapeBorder_) {
            shape_ = drawnShape(ratio, surface, border);
            shapeSurface_ = surface;
            shapeBorder_ = border;
        }
        painter.drawImage(QPoint(0, 0), shape_);
    }

private:
    QColor surfaceColor() const
    {
        QColor surface = Palette::pageBackground();
        surface.setAlphaF(opacity);
        return surface;
    }
    static QColor borderColor()
    {
        QColor border = Palette::border();
        border.setAlphaF(0.6);
        return border;
    }
    QImage drawnShape(qreal ratio, const QColor& surface, const QColor& border) const
    {
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), cardRadius, cardRadius);
        painter.fillPath(shape, surface);
        painter.setPen(QPen(border, 0.5));
        painter.drawPath(shape);
        return image;
    }

    QImage shape_;
    QColor shapeSurface_;
    QColor shapeBorder_;
};

} // namespace

LauncherPanel::LauncherPanel(LauncherController& launcher, LauncherServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , launcher_(launcher)
    , services_(std::move(services))
    , card_(new LauncherCard(this))
{
    setObjectName(QStringLiteral("launcher-panel"));
    setWindowTitle(QStringLiteral("Keldra"));
    setProperty(panelProperty, true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFixedSize(size);
    card_->setObjectName(QStringLiteral("launcher-card"));
    card_->setGeometry((size.width() - cardWidth) / 2, cardTop, cardWidth, 56);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&launcher_, &LauncherController::presentationChanged, this, [this] {
        if (launcher_.mode() != LauncherMode::hidden && (!content_ || content_->property("mode") != int(launcher_.displayedMode())))
            rebuild();
    });
    // Every showing starts its mode over, also one that comes back before the panel was ordered out.
    connect(&launcher_, &LauncherController::contentVisibleChanged, this, [this](bool visible) {
        if (visible && !startOver())
            rebuild();
    });
    connect(&launcher_, &LauncherController::focusRequestChanged, this, [this] {
        if (content_)
            content_->focusField();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        if (content_)
            rebuild();
    });
}

LauncherPanel::~LauncherPanel()
{
    qApp->removeEventFilter(this);
}

qreal LauncherPanel::cardOpacity(bool reduceTransparency, bool moreContrast, bool compositing)
{
    return reduceTransparency || moreContrast || !compositing ? 1.0 : 0.9;
}

bool LauncherPanel::takesControlKey(int key)
{
    return key == Qt::Key_K || key == Qt::Key_F || key == Qt::Key_N || (key >= Qt::Key_1 && key <= Qt::Key_9);
}

bool LauncherPanel::startOver()
{
    const bool signedIn = launcher_.isSignedIn && launcher_.isSignedIn();
    if (!content_ || !signedIn || content_->property("mode") != int(launcher_.displayedMode()) ||
        !content_->canStartOver())
        return false;
    content_->startOver();
    fitCard();
    content_->focusField();
    return true;
}

void LauncherPanel::rebuild()
{
    delete content_.data();
    LauncherModeView* view = nullptr;
    const bool signedIn = launcher_.isSignedIn && launcher_.isSignedIn();
    if (!signedIn)
        view = new LauncherSignInView(launcher_, card_);
    else if (launcher_.displayedMode() == LauncherMode::create)
        view = new LauncherCreateView(launcher_, services_, card_);
    else if (launcher_.displayedMode() == LauncherMode::importFile)
        view = new LauncherImportView(launcher_, card_);
    else
        view = new LauncherSearchView(launcher_, services_, card_);
    view->setProperty("mode", signedIn ? int(launcher_.displayedMode()) : -1);
    content_ = view;
    card_->layout()->addWidget(view);
    connect(view, &LauncherModeView::heightChanged, this, &LauncherPanel::fitCard);
    card_->setAccessibleName(signedIn ? LauncherModeButton::title(launcher_.displayedMode())
                                      : QStringLiteral("Sign in to Keldra"));
    view->show();
    fitCard();
    view->focusField();
}

void LauncherPanel::fitCard()
{
    if (!content_)
        return;
    // The layout is asked afresh: the list's height changed inside this same turn.
    content_->layout()->invalidate();
    content_->layout()->activate();
    const int height = std::min(size.height() - cardTop, content_->sizeHint().height());
    card_->setFixedHeight(std::max(56, height));
    applyMask();
}

void LauncherPanel::applyMask()
{
    const bool compositing = x11_floating::hasCompositor();
    static_cast<LauncherCard*>(card_)->opacity = cardOpacity(false, false, compositing);
    // Without a compositor the clear margin would be drawn black: only the card is shown, and a
    // click beside it goes to the window below, which takes the activation and so closes the launcher.
    if (compositing) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card_->geometry()), cardRadius, cardRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool LauncherPanel::ownsWidget(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->window() == this;
}

bool LauncherPanel::handleKey(QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && takesControlKey(event.key())) {
        const bool search = event.key() == Qt::Key_K || event.key() == Qt::Key_F;
        if (search || event.key() == Qt::Key_N) {
            // Queued: another mode replaces the view whose field is receiving this key.
            const LauncherMode mode = search ? LauncherMode::search : LauncherMode::create;
            QMetaObject::invokeMethod(&launcher_, [this, mode] { launcher_.present(mode); }, Qt::QueuedConnection);
        } else if (launcher_.onScopeNumberKey)
            return launcher_.onScopeNumberKey(event.key() - Qt::Key_0);
        return true;
    }
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) {
        if (launcher_.onScopeKey)
            launcher_.onScopeKey(event.key() == Qt::Key_Backtab ? -1 : 1);
        return true;
    }
    if (content_ && content_->handleKey(event))
        return true;
    if (event.key() == Qt::Key_Escape) {
        launcher_.dismiss(LauncherDismissReason::cancel);
        return true;
    }
    return false;
}

bool LauncherPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) || !ownsWidget(watched))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The field would take Ctrl+K for itself; the panel's keys come first.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && takesControlKey(key->key()))
            key->accept();
        return false;
    }
    // A popup of ours (the mode menu, the microphone menu) handles its own keys.
    if (QApplication::activePopupWidget())
        return false;
    return handleKey(*key);
}

void LauncherPanel::mousePressEvent(QMouseEvent* event)
{
    // A press on the card's own empty space lands on the card, never here.
    launcher_.dismiss(LauncherDismissReason::clickOutside);
    event->accept();
}

void LauncherPanel::paintEvent(QPaintEvent*)
{
    // Without a compositor the clear area would be black: the window is masked to the card, and
    // under the mask's edge the card's own colour, so its rounded corners show no dark fringe.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), mask().isEmpty() ? QColor(Qt::transparent) : Palette::pageBackground());
}

void LauncherPanel::showEvent(QShowEvent* event)
{
    qApp->installEventFilter(this);
    if (QWindow* handle = windowHandle())
        handle->setProperty(panelProperty, true);
    if (!content_ || content_->property("mode") != int(launcher_.displayedMode()))
        rebuild();
    QWidget::showEvent(event);
}

void LauncherPanel::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    // The next showing starts over: in place when the view can, else in a new one.
    if (content_ && !content_->canStartOver())
        delete content_.data();
    QWidget::hideEvent(event);
}

void LauncherPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    // Checked once the new window is active: a menu of ours keeps the launcher open.
    QTimer::singleShot(0, this, [this] {
        if (isActiveWindow() || QApplication::activePopupWidget() || launcher_.mode() == LauncherMode::hidden ||
            !isVisible())
            return;
        launcher_.dismiss(LauncherDismissReason::resignKey);
    });
}

LauncherPanelPresenter::LauncherPanelPresenter(LauncherController& launcher, LauncherServices services, Schedule schedule,
                                               QObject* parent)
    : QObject(parent), launcher_(launcher), services_(std::move(services)), schedule_(std::move(schedule))
{
    if (!schedule_) {
        schedule_ = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> step) {
            QTimer::singleShot(delay, context, std::move(step));
        };
    }
}

LauncherPanelPresenter::~LauncherPanelPresenter() = default;

QRect LauncherPanelPresenter::frame(const QRect& available)
{
    const double middle = available.left() + available.width() / 2.0;
    const int x = int(std::round(middle - LauncherPanel::size.width() / 2.0));
    const int top = int(std::round(available.top() + 0.22 * available.height() - 20));
    return QRect(QPoint(x, top), LauncherPanel::size);
}

void LauncherPanelPresenter::show()
{
    // A press already used for an earlier showing is older than what the user did since.
    const quint32 latest = services_.pressTime ? services_.pressTime() : 0;
    const quint32 pressTime = latest == usedPressTime_ ? 0 : latest;
    usedPressTime_ = latest;
    ++generation_;
    if (!panel_)
        panel_ = std::make_unique<LauncherPanel>(launcher_, services_);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    panel_->setGeometry(frame(available));
    panel_->show();
    panel_->raise();
    x11_floating::floatAndActivate(panel_->winId(), pressTime);
    panel_->activateWindow();
}

void LauncherPanelPresenter::hide()
{
    const quint64 generation = ++generation_;
    schedule_(orderOutDelay, this, [this, generation] {
        if (generation == generation_ && panel_)
            panel_->hide();
    });
}

} // namespace keldra
