/*
 * Draws one picture, fetched and decoded in the background, and moves between the phases loading,
 * loaded and failed. Showing the view starts a load and hiding it cancels the load; the result
 * passes through finishLoading, which fills the shared cache, to setPhase, which renews geometry,
 * drawing and accessibility. One contentSize calculation serves the layout, the painting and the
 * hit test, so they agree on the picture's area. A load is represented by a token object, and work
 * that resumes after the token is gone must leave the view alone.
 */
#include "email/views/EmailPictureView.h"

#include "core/Detached.h"
#include "email/EmailPictureCache.h"
#include "email/EmailPictureLoader.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ScrollAwareAccessible.h"

#include <QAccessible>
#include <QBuffer>
#include <QCoroFuture>
#include <QFontMetricsF>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace keldra {

namespace {

constexpr qreal placeholderSide = 48;
constexpr qreal placeholderRadius = 4;
constexpr qreal captionPointSize = 10;
// A picture that needs more memory than this is refused by the reader and comes back null, which
// ends in the failed phase.
constexpr int decodeAllocationLimitMegabytes = 128;

QFont captionFont()
{
    QFont font = Fonts::system(captionPointSize);
    font.setItalic(true);
    return font;
}

// Decodes on a worker: a large picture must not stall drawing. Null when the bytes are no picture.
QImage decodeEmailPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // In Qt 6 this limit is a static setting, so it holds for other image readers in the process
    // too.
    reader.setAllocationLimit(decodeAllocationLimitMegabytes);
    // Applies the orientation stored in the file, so the size measured later is that of the
    // upright picture.
    reader.setAutoTransform(true);
    return reader.read();
}

// The bytes are written through a reference when the fetch resumes, so the caller's variable must
// outlive the task; startLoading keeps it in its own coroutine frame.
QCoro::Task<void> fetchEmailPicture(QUrl url, QPointer<QObject> owner, QByteArray& bytes)
{
    auto loading = EmailPictureLoader::load(std::move(url), std::move(owner));
    bytes = co_await std::move(loading);
}

QCoro::Task<void> decodeEmailPictureAway(QByteArray bytes, QImage& image)
{
    // The worker owns the bytes and touches nothing of the view, which may be destroyed while
    // decoding still runs.
    QFuture<QImage> decoding = QtConcurrent::run([bytes = std::move(bytes)] { return decodeEmailPicture(bytes); });
    image = co_await decoding;
}

// One element: an image, and a link when pressing it opens one.
class EmailPictureAccessible : public ScrollAwareAccessible {
public:
    explicit EmailPictureAccessible(EmailPictureView* view) : ScrollAwareAccessible(view, QAccessible::Graphic) {}
    QAccessible::Role role() const override
    {
        // Looked up on each call, so the role follows a later setPicture that adds or removes the
        // link.
        return static_cast<const EmailPictureView*>(object())->picture().link ? QAccessible::Link : QAccessible::Graphic;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Null for other objects lets Qt go on to the next installed factory.
QAccessibleInterface* emailPictureAccessibleFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<EmailPictureView*>(object))
        return new EmailPictureAccessible(view);
    return nullptr;
}

} // namespace

EmailPictureView::EmailPictureView(EmailPicture picture, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), onTap_(std::move(onTap))
{
    // A static local, so the factory is installed once, along with the first view, and serves all
    // later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(emailPictureAccessibleFactory);
        return true;
    }();
    (void)accessibleInstalled;
    // A cached picture begins in the loaded phase, and startLoading then returns at once when the
    // view is shown. The phase is set directly, so no phaseChanged is emitted for it.
    if (const auto cached = EmailPictureCache::shared().entry(picture_.url))
        phase_ = Phase::loaded(cached->image, cached->size);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    refreshPresentation();
}

EmailPictureView::~EmailPictureView() = default;

void EmailPictureView::setPicture(EmailPicture picture)
{
    // Compared before the assignment below overwrites the old address.
    const bool moved = picture.url != picture_.url;
    picture_ = std::move(picture);
    if (moved) {
        // A running fetch is for the old address; a picture already shown stays as it is.
        stopLoading();
        // A hidden view waits for its showEvent to start the load.
        if (isVisible())
            startLoading();
    }
    refreshPresentation();
}

bool EmailPictureView::isPressable() const
{
    return phase_.kase == Phase::Case::loaded && picture_.link && onTap_;
}

QSizeF EmailPictureView::captionSize(qreal available) const
{
    if (picture_.alt.isEmpty())
        return {0, 0};
    const QFontMetricsF metrics(captionFont());
    // The height of 1e6 stands for no limit, so the caption can wrap to as many lines as it needs;
    // the width is kept at 1 or more.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max<qreal>(available, 1), 1e6),
                                               Qt::TextWordWrap, picture_.alt);
    // Whole pixels: a width rounded down would wrap the caption's last word out of sight.
    return {std::min(std::ceil(bounds.width()), std::max<qreal>(available, 1)), std::ceil(bounds.height())};
}

// Scales by width and derives the height. A loaded 800 by 400 picture with 600 available becomes
// 600 by 300; an asked width of 200 makes it 200 by 100, and the asked height plays no part. While
// loading, the asked proportions are used instead: 400 by 300 with 200 available gives 200 by 150.
QSizeF EmailPictureView::contentSize(qreal available) const
{
    switch (phase_.kase) {
    case Phase::Case::loaded: {
        // An empty size would make the height calculation divide by zero.
        if (phase_.size.isEmpty())
            return {0, 0};
        const bool asked = picture_.width && *picture_.width > 0;
        const qreal widest = asked ? *picture_.width : phase_.size.width();
        const qreal width = std::max<qreal>(0, std::min(available, widest));
        return {width, width * phase_.size.height() / phase_.size.width()};
    }
    case Phase::Case::loading: {
        const bool sized = picture_.width && picture_.height && *picture_.width > 0 && *picture_.height > 0;
        if (!sized)
            return {placeholderSide, placeholderSide};
        const qreal width = std::min(available, *picture_.width);
        return {width, width * *picture_.height / *picture_.width};
    }
    case Phase::Case::failed:
        return captionSize(available);
    }
    return {0, 0};
}

QRectF EmailPictureView::contentRect() const
{
    return QRectF(QPointF(0, 0), contentSize(width()));
}

QSize EmailPictureView::sizeHint() const
{
    // Practically unlimited width, so the hint is the unshrunk picture, or the caption without
    // wrapping.
    const QSizeF natural = contentSize(std::numeric_limits<int>::max() / 2);
    return QSize(int(std::ceil(natural.width())), int(std::ceil(natural.height())));
}

int EmailPictureView::heightForWidth(int width) const
{
    return int(std::ceil(contentSize(width).height()));
}

void EmailPictureView::paintEvent(QPaintEvent*)
{
    // Empty for a failed picture without alternative text, which therefore takes no room and draws
    // nothing.
    const QRectF area = contentRect();
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    switch (phase_.kase) {
    case Phase::Case::loaded:
        painter.drawImage(area, phase_.image);
        break;
    case Phase::Case::loading: {
        QPainterPath shape;
        shape.addRoundedRect(area, placeholderRadius, placeholderRadius);
        painter.fillPath(shape, Palette::mutedSurface());
        break;
    }
    case Phase::Case::failed:
        painter.setFont(captionFont());
        painter.setPen(Palette::faintInk());
        painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, picture_.alt);
        break;
    }
}

void EmailPictureView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startLoading();
}

void EmailPictureView::hideEvent(QHideEvent* event)
{
    // The phase stays loading after a cancelled load, so the next show starts a new one.
    QWidget::hideEvent(event);
    stopLoading();
}

void EmailPictureView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton && isPressable() && contentRect().contains(event->position());
    if (!pressed_)
        QWidget::mousePressEvent(event);
}

void EmailPictureView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared on every release, so a press that ends outside the picture cannot count towards a
    // later one.
    const bool wasPressed = std::exchange(pressed_, false);
    // Asked again because a setPicture between press and release may have taken the link away.
    if (wasPressed && event->button() == Qt::LeftButton && isPressable() && contentRect().contains(event->position()))
        onTap_();
    else
        QWidget::mouseReleaseEvent(event);
}

void EmailPictureView::keyPressEvent(QKeyEvent* event)
{
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (activates && isPressable())
        onTap_();
    else
        QWidget::keyPressEvent(event);
}

void EmailPictureView::startLoading()
{
    // A picture already shown is never fetched again; a failed one is, each time it shows.
    if (loading_ || phase_.kase == Phase::Case::loaded)
        return;
    // As a child of the view, the token also dies with it, so a living token proves that the view
    // still exists.
    auto* token = new QObject(this);
    // Set before the task is started, so a second call during the load returns early.
    loading_ = token;
    detach(
        this,
        [this, url = picture_.url, token = QPointer<QObject>(token)](Bound bound) -> QCoro::Task<void> {
            QByteArray bytes;
            std::exception_ptr failure;
            auto fetching = fetchEmailPicture(url, token, bytes);
            auto kept = keepingFailure(std::move(fetching), failure);
            co_await bound(std::move(kept));
            if (!token) // cancelled: nothing changes
                co_return;
            // An exception from the loader was caught into failure; the null image passed on turns
            // it into the failed phase.
            if (failure) {
                finishLoading({});
                co_return;
            }
            QImage image;
            auto decoding = decodeEmailPictureAway(std::move(bytes), image);
            co_await bound(std::move(decoding));
            // Checked again, since the load may have been cancelled while the worker was decoding.
            if (token)
                finishLoading(std::move(image));
        },
        QStringLiteral("EmailPictureView"));
}

void EmailPictureView::stopLoading()
{
    // Deleting null does nothing, so this may be called with no load running; the QPointer clears
    // itself.
    delete loading_.data();
}

void EmailPictureView::finishLoading(QImage image)
{
    // Ends the load before the phase changes, so a listener of phaseChanged finds none running.
    delete loading_.data();
    if (image.isNull()) {
        setPhase(Phase::failed());
        return;
    }
    // Pixels to points: an image of 400 by 200 pixels with ratio 2 measures 200 by 100.
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    // Stored before the image is moved away below. The address is still the one fetched, because a
    // change of address deletes the token and the load never gets here.
    EmailPictureCache::shared().store(image, size, picture_.url);
    setPhase(Phase::loaded(std::move(image), size));
}

void EmailPictureView::setPhase(Phase phase)
{
    // Phase equality ignores the image, so the cache keys reveal a new image of the same size.
    const bool changed = !(phase == phase_) || phase.image.cacheKey() != phase_.image.cacheKey();
    phase_ = std::move(phase);
    if (!changed)
        return;
    refreshPresentation();
    updateGeometry();
    update();
    // Emitted last, when listeners can already read the new phase and size.
    emit phaseChanged();
}

// Must run after each change of picture or phase, since both decide whether the view is pressable;
// only then does Tab reach it and the hand cursor show.
void EmailPictureView::refreshPresentation()
{
    setAccessibleName(picture_.alt.isEmpty() ? QStringLiteral("Image") : picture_.alt);
    const bool pressable = isPressable();
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(pressable ? Qt::TabFocus : Qt::NoFocus);
}

} // namespace keldra
