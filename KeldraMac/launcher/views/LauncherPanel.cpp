#include "launcher/views/LauncherPanel.h"

#include "core/Defaults.h"
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherCreateView.h"
#include "launcher/views/LauncherImportView.h"
#include "launcher/views/LauncherLeaving.h"
#include "launcher/views/LauncherModeMenuLayer.h"
#include "launcher/views/LauncherMotion.h"
#include "launcher/views/LauncherSearchView.h"
#include "platform/ActivationToken.h"
#include "platform/X11FloatingWindow.h"
#include "ui/Appearance.h"
#include "ui/ContrastPreference.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/ScrollAwareAccessible.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsEffect>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr int cardRadius = 26;
constexpr const char* cardMotion = "launcher-card-motion";

// The image a painter draws into, if it draws into one.
const QImage* paintedImage(const QPainter& painter)
{
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

// A backing store with an alpha channel hands each paint its region cleared (X11 with a
// compositor, Wayland); one without (the offscreen platform, X11 without one) keeps what was
// drawn last.
bool clearedBeforePaint(const QPainter& painter)
{
    const QImage* device = paintedImage(painter);
    return device && device->hasAlphaChannel();
}

// What the panel lays under the card: the card's colour where the window is masked to the card
// (its edge then shows no dark fringe), else nothing.
void fillBackdrop(QPainter& painter, const QRect& area, bool masked)
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, masked ? Palette::panelBackground() : QColor(Qt::transparent));
}

// The card draws its own surface, unless its entrance or fade draws it. The resting shape is drawn
// once per size and look and then copied: filling a shape that large hands its rows to the paint
// threads, which costs a showing more than all its content. Onto an image (a backing store) the
// copy also holds what the panel lays beneath, so one copy of the card's area replaces the panel's
// fill there and a blend of every pixel of the card.
class LauncherCard : public QWidget {
public:
    using QWidget::QWidget;
    qreal opacity = 1.0;

    // Whether the card at rest paints every pixel of its area, backdrop included, so that nothing
    // needs drawing beneath it.
    bool coversItsArea(const QPainter& painter) const
    {
        return isVisible() && !graphicsEffect() && paintedImage(painter);
    }

    // The surface over the area, as the entrance stretches it.
    void paintSurface(QPainter& painter, const QRectF& area) const
    {
        if (area != QRectF(rect())) {
            drawShape(painter, area, surfaceColor(), borderColor());
            return;
        }
        painter.drawImage(area.topLeft(), shape());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (graphicsEffect())
            return;
        QPainter painter(this);
        const QImage* device = paintedImage(painter);
        if (!device) {
            paintSurface(painter, rect());
            return;
        }
        // Made by the same fill and blend as the panel's fill and the shape's blend over it, in the
        // device's own format, so the copy leaves the very pixels they would.
        const bool masked = !parentWidget()->mask().isEmpty();
        const QColor backdrop = masked ? Palette::panelBackground() : QColor(Qt::transparent);
        const QImage& surface = shape();
        if (resting_.format() != device->format() || restingShape_ != surface.cacheKey() ||
            restingBackdrop_ != backdrop) {
            resting_ = QImage(surface.size(), device->format());
            resting_.setDevicePixelRatio(surface.devicePixelRatio());
            QPainter image(&resting_);
            fillBackdrop(image, rect(), masked);
            image.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (!masked)
                image.drawImage(-QPoint(LauncherPanel::shadowMargin, LauncherPanel::shadowMargin),
                                LauncherPanel::cardShadow(size(), surface.devicePixelRatio()));
            image.drawImage(QPoint(0, 0), surface);
            restingShape_ = surface.cacheKey();
            restingBackdrop_ = backdrop;
        }
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), resting_);
    }

private:
    QColor surfaceColor() const
    {
        QColor surface = Palette::panelBackground();
        surface.setAlphaF(opacity);
        return surface;
    }
    static QColor borderColor()
    {
        QColor border = Palette::border();
        border.setAlphaF(0.6);
        return border;
    }
    static void drawShape(QPainter& painter, const QRectF& area, const QColor& surface, const QColor& border)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(area.adjusted(0.25, 0.25, -0.25, -0.25), cardRadius, cardRadius);
        painter.fillPath(shape, surface);
        painter.setPen(QPen(border, 0.5));
        painter.drawPath(shape);
    }
    // The resting shape over nothing, at the card's size and look.
    const QImage& shape() const
    {
        const QColor surface = surfaceColor();
        const QColor border = borderColor();
        const qreal ratio = devicePixelRatioF();
        if (shape_.deviceIndependentSize() != QSizeF(size()) || shape_.devicePixelRatio() != ratio ||
            surface != shapeSurface_ || border != shapeBorder_) {
            shape_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            shape_.setDevicePixelRatio(ratio);
            shape_.fill(Qt::transparent);
            QPainter image(&shape_);
            drawShape(image, rect(), surface, border);
            shapeSurface_ = surface;
            shapeBorder_ = border;
        }
        return shape_;
    }

    mutable QImage shape_;
    mutable QColor shapeSurface_;
    mutable QColor shapeBorder_;
    // The shape over the backdrop, as copied at rest.
    QImage resting_;
    qint64 restingShape_ = 0;
    QColor restingBackdrop_;
};

constexpr const char* cardProperty = "keldraLauncherCard";

// The card reads as one group named by what it shows, holding the mode's controls, and modal: while
// it is up, nothing else takes the keys.
class LauncherCardAccessible : public ScrollAwareAccessible {
public:
    explicit LauncherCardAccessible(QWidget* card) : ScrollAwareAccessible(card, QAccessible::Grouping) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = ScrollAwareAccessible::state();
        state.modal = true;
        return state;
    }
};

QAccessibleInterface* cardAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(cardProperty).toBool())
        return nullptr;
    return new LauncherCardAccessible(widget);
}

// The card while it comes and goes: the surface stretched by the whole frame and the content by
// 40 % of it, both from the top centre, at the frame's opacity.
class LauncherCardEffect : public QGraphicsEffect {
public:
    explicit LauncherCardEffect(LauncherCard& card) : QGraphicsEffect(&card), card_(card) {}

    void setFrame(const JellyFrame& frame)
    {
        frame_ = frame;
        update();
    }
    const JellyFrame& frame() const { return frame_; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        return rect.adjusted(-rect.width() * 0.03, 0, rect.width() * 0.03, rect.height() * 0.04);
    }

    void draw(QPainter* painter) override
    {
        if (frame_.opacity <= 0)
            return;
        const QRectF area = card_.rect();
        const QPointF anchor(area.center().x(), area.top());
        const auto stretched = [&](double x, double y) {
            QTransform transform;
            transform.translate(anchor.x(), anchor.y());
            transform.scale(x, y);
            transform.translate(-anchor.x(), -anchor.y());
            return transform;
        };
        const double contentX = 1 + (frame_.x - 1) * 0.4;
        const double contentY = 1 + (frame_.y - 1) * 0.4;
        QPoint offset;
        const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        painter->setOpacity(painter->opacity() * frame_.opacity);
        card_.paintSurface(*painter, stretched(frame_.x, frame_.y).mapRect(area));
        painter->setTransform(stretched(contentX, contentY), true);
        painter->drawPixmap(offset, content);
        painter->restore();
    }

private:
    LauncherCard& card_;
    JellyFrame frame_;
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
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(cardAccessible);
        return true;
    }();
    card_->setProperty(cardProperty, true);
    // A press on the card's own empty space (a label, the gaps) stays on it.
    card_->setAttribute(Qt::WA_NoMousePropagation);
    card_->setGeometry((size.width() - cardWidth) / 2, cardTop, cardWidth, 56);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    // Another mode while the card shows: the new mode fades in over the old one fading out, in the
    // card, which stays.
    connect(&launcher_, &LauncherController::presentationChanged, this, [this] {
        if (launcher_.mode() == LauncherMode::hidden || (content_ && content_->property("mode") == int(launcher_.displayedMode())))
            return;
        replaceContent();
    });
    // Signing in or out while the card shows: the sign-in row and the mode's view trade places. A
    // hidden card is made anew at its next showing.
    connect(&launcher_, &LauncherController::signedInChanged, this, [this] {
        const bool showsSignIn = content_ && content_->property("mode") == signInContent;
        if (launcher_.mode() == LauncherMode::hidden || !content_ || showsSignIn != signedIn())
            return;
        replaceContent();
    });
    // Every showing starts its mode over, also one that comes back before the panel was ordered out.
    connect(&launcher_, &LauncherController::contentVisibleChanged, this, [this](bool visible) {
        if (visible) {
            if (!startOver())
                rebuild();
            enter();
        } else {
            leave();
        }
    });
    connect(&launcher_, &LauncherController::focusRequestChanged, this, [this] {
        if (content_)
            content_->focusField();
    });
    connect(&ContrastPreference::shared(), &ContrastPreference::changed, this, [this] {
        readSurface();
        applyMask();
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

const QImage& LauncherPanel::cardShadow(QSize card, qreal ratio)
{
    static QImage shadow;
    const QSize size = card + 2 * QSize(shadowMargin, shadowMargin);
    if (shadow.deviceIndependentSize() == QSizeF(size) && shadow.devicePixelRatio() == ratio)
        return shadow;
    shadow = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(ratio);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(QPointF(shadowMargin, shadowMargin), QSizeF(card));
    const auto spread = [&](qreal radius, qreal below, qreal opacity) {
        // Rings that all overlap at the shape's edge add up to the opacity there and fade outward.
        const int rings = std::max(1, int(std::ceil(radius)));
        const qreal each = 1 - std::pow(1 - opacity, 1.0 / rings);
        for (int ring = 1; ring <= rings; ++ring) {
            const qreal out = radius * ring / rings;
            QPainterPath path;
            path.addRoundedRect(shape.translated(0, below).adjusted(-out, -out, out, out), cardRadius + out, cardRadius + out);
            painter.fillPath(path, QColor::fromRgbF(0, 0, 0, float(each)));
        }
    };
    spread(6, 3, 0.12);
    spread(1, 0.5, 0.08);
    QPainterPath inside;
    inside.addRoundedRect(shape.adjusted(0.25, 0.25, -0.25, -0.25), cardRadius, cardRadius);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(inside, Qt::black);
    return shadow;
}

bool LauncherPanel::takesControlKey(int key)
{
    return key == Qt::Key_K || key == Qt::Key_F || key == Qt::Key_N || (key >= Qt::Key_1 && key <= Qt::Key_9);
}

bool LauncherPanel::signedIn() const
{
    return launcher_.isSignedIn && launcher_.isSignedIn();
}

void LauncherPanel::replaceContent()
{
    const LauncherAnimation* crossFade = LauncherMotion::chosen(LauncherMotion::switchSpring());
    if (content_)
        LauncherLeaving::fadeOutReplaced(*content_, crossFade);
    rebuild();
    LauncherMotion::fadeIn(*content_, crossFade);
}

bool LauncherPanel::startOver()
{
    if (!content_ || !signedIn() || content_->property("mode") != int(launcher_.displayedMode()) ||
        !content_->canStartOver())
        return false;
    readSurface();
    if (content_->modeMenu())
        content_->modeMenu()->closeAtOnce();
    content_->startOver();
    fitCard();
    content_->focusField();
    return true;
}

void LauncherPanel::rebuild()
{
    readSurface();
    delete content_.data();
    LauncherModeView* view = nullptr;
    const bool signedIn = this->signedIn();
    if (!signedIn)
        view = new LauncherSignInView(launcher_, card_);
    else if (launcher_.displayedMode() == LauncherMode::create)
        view = new LauncherCreateView(launcher_, services_, card_);
    else if (launcher_.displayedMode() == LauncherMode::importFile)
        view = new LauncherImportView(launcher_, card_);
    else
        view = new LauncherSearchView(launcher_, services_, card_);
    view->setProperty("mode", signedIn ? int(launcher_.displayedMode()) : signInContent);
    content_ = view;
    card_->layout()->addWidget(view);
    connect(view, &LauncherModeView::heightChanged, this, &LauncherPanel::fitCard);
    card_->setAccessibleName(signedIn ? LauncherModeButton::title(launcher_.displayedMode())
                                      : QStringLiteral("Sign in to Keldra"));
    view->show();
    fitCard();
    view->focusField();
}

void LauncherPanel::enter()
{
    auto* card = static_cast<LauncherCard*>(card_);
    // Without a compositor nothing below shows through: the card stands at rest at once.
    if (!compositing_) {
        LauncherMotion::run(*card, cardMotion, nullptr, [card](qreal) { card->setGraphicsEffect(nullptr); });
        return;
    }
    auto* effect = new LauncherCardEffect(*card);
    effect->setFrame(JellyFrame::at(0));
    card->setGraphicsEffect(effect);
    // The shadows beside the card go while it moves and come back as it comes to rest.
    update();
    const auto settle = [this, card](qreal progress) {
        if (progress >= 1) {
            card->setGraphicsEffect(nullptr);
            update();
        }
    };
    if (MotionPreference::shared().reduceMotion()) {
        // At rest from the start, only fading in.
        effect->setFrame({1, 1, 0});
        LauncherMotion::run(*card, cardMotion, LauncherMotion::chosen(LauncherMotion::appearSpring(), true),
                            [effect, settle](qreal progress) {
                                effect->setFrame({1, 1, std::clamp(progress, 0.0, 1.0)});
                                settle(progress);
                            });
        return;
    }
    static const LauncherAnimation keyframes{QEasingCurve(QEasingCurve::Linear), JellyFrame::milliseconds};
    LauncherMotion::run(*card, cardMotion, &keyframes, [effect, settle](qreal progress) {
        effect->setFrame(JellyFrame::at(int(std::lround(progress * JellyFrame::milliseconds))));
        settle(progress);
    });
}

void LauncherPanel::leave()
{
    auto* card = static_cast<LauncherCard*>(card_);
    if (!isVisible() || !compositing_)
        return;
    auto* effect = dynamic_cast<LauncherCardEffect*>(card->graphicsEffect());
    if (!effect) {
        effect = new LauncherCardEffect(*card);
        card->setGraphicsEffect(effect);
        update();
    }
    // From wherever the entrance had come to, at rest.
    const double from = effect->frame().opacity;
    effect->setFrame({1, 1, from});
    LauncherMotion::run(*card, cardMotion, LauncherMotion::chosen(LauncherMotion::disappearEase()),
                        [effect, from](qreal progress) { effect->setFrame({1, 1, from * (1 - progress)}); });
}

void LauncherPanel::fitCard()
{
    if (!content_)
        return;
    // The layout is asked afresh: a list's height changed inside this same turn, and the layouts
    // between it and the mode would hear of it only on their next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    content_->layout()->invalidate();
    content_->layout()->activate();
    const int height = std::min(size.height() - cardTop, content_->sizeHint().height());
    const int before = card_->height();
    card_->setFixedHeight(std::max(56, height));
    // The shadows below the card move with its bottom.
    if (card_->height() != before)
        update();
    applyMask();
}

qreal LauncherPanel::surfaceOpacity() const
{
    return static_cast<LauncherCard*>(card_)->opacity;
}

void LauncherPanel::readSurface()
{
    compositing_ = x11_floating::hasCompositor();
    const bool reduceTransparency = services_.defaults && services_.defaults->boolValue(QString::fromLatin1(reduceTransparencyKey));
    static_cast<LauncherCard*>(card_)->opacity =
        cardOpacity(reduceTransparency, ContrastPreference::shared().increased(), compositing_);
    card_->update();
}

void LauncherPanel::applyMask()
{
    const bool compositing = compositing_;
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
    const bool control = modifiers == Qt::ControlModifier && takesControlKey(event.key());
    const bool search = control && (event.key() == Qt::Key_K || event.key() == Qt::Key_F);
    // The open mode menu takes no key; Escape closes it before it would hide the launcher.
    LauncherModeMenuLayer* menu = content_ ? content_->modeMenu() : nullptr;
    if (menu && menu->isOpen() && event.key() == Qt::Key_Escape) {
        menu->close();
        return true;
    }
    if (control) {
        if (!search && event.key() != Qt::Key_N)
            return launcher_.onScopeNumberKey && launcher_.onScopeNumberKey(event.key() - Qt::Key_0);
        // Queued: another mode replaces the view whose field is receiving this key.
        const LauncherMode mode = search ? LauncherMode::search : LauncherMode::create;
        QMetaObject::invokeMethod(&launcher_, [this, mode] { launcher_.present(mode); }, Qt::QueuedConnection);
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
    // A popup of ours (the microphone menu, a filter's menu) handles its own keys.
    if (QApplication::activePopupWidget())
        return false;
    return handleKey(*key);
}

void LauncherPanel::mousePressEvent(QMouseEvent* event)
{
    launcher_.dismiss(LauncherDismissReason::clickOutside);
    event->accept();
}

void LauncherPanel::paintEvent(QPaintEvent*)
{
    // Without a compositor the clear area would be black: the window is masked to the card, and
    // under the mask's edge the card's own colour, so its rounded corners show no dark fringe.
    QPainter painter(this);
    const bool masked = !mask().isEmpty();
    if (masked || !clearedBeforePaint(painter)) {
        QRegion area(rect());
        if (static_cast<LauncherCard*>(card_)->coversItsArea(painter))
            area -= card_->geometry();
        for (const QRect& part : area)
            fillBackdrop(painter, part, masked);
    }
    // The card's shadows beside it, once it stands at rest (its entrance and fade draw none); the
    // card copies their part within its own area with its surface.
    if (!masked && card_->isVisible() && !card_->graphicsEffect()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(card_->pos() - QPoint(shadowMargin, shadowMargin), cardShadow(card_->size(), devicePixelRatioF()));
    }
}

void LauncherPanel::showEvent(QShowEvent* event)
{
    qApp->installEventFilter(this);
    if (QWindow* handle = windowHandle())
        handle->setProperty(panelProperty, true);
    // The first showing makes the panel after the launcher opened, so it starts the entrance here.
    const bool first = !content_;
    if (first || content_->property("mode") != int(launcher_.displayedMode()))
        rebuild();
    if (first)
        enter();
    QWidget::showEvent(event);
}

void LauncherPanel::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    // The next showing starts over: in place when the view can, else in a new one.
    if (content_ && !content_->canStartOver())
        delete content_.data();
    // Whatever was on its way out is gone by the next showing.
    qDeleteAll(card_->findChildren<LauncherLeaving*>());
    LauncherMotion::run(*card_, cardMotion, nullptr, [this](qreal) { card_->setGraphicsEffect(nullptr); });
    QWidget::hideEvent(event);
}

void LauncherPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    // Checked once the new window is active: a menu of ours keeps the launcher open, and the loss
    // of an earlier showing never closes a later one.
    QTimer::singleShot(0, this, [this, showing = launcher_.presentationID()] {
        if (isActiveWindow() || QApplication::activePopupWidget() || launcher_.mode() == LauncherMode::hidden ||
            !isVisible() || launcher_.presentationID() != showing)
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
    const QString token = services_.activationToken ? services_.activationToken() : QString();
    activation_token::whileActivating(token, [this, pressTime] {
        panel_->show();
        panel_->raise();
        x11_floating::floatAndActivate(panel_->winId(), pressTime);
        panel_->activateWindow();
    });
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
