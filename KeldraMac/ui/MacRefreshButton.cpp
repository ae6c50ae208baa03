/*
 * Draws a glyph at an angle supplied by a single animation. setLoading() sets that animation up
 * either as an endless turn or as one short run back to 0, and each value it emits is stored in
 * rotation_ and triggers a repaint.
 */
#include "ui/MacRefreshButton.h"

#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>

namespace keldra {

namespace {

constexpr int refreshSide = 28;
constexpr int refreshGlyphSize = 14;

} // namespace

MacRefreshButton::MacRefreshButton(bool isLoading, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , isLoading_(isLoading)
{
    setObjectName(QStringLiteral("refresh-button"));
    setAccessibleName(tr("Refresh"));
    setFixedSize(refreshSide, refreshSide);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        rotation_ = value.toReal();
        update();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacRefreshButton::setLoading(bool isLoading)
{
    // Repeating the current flag must not restart a turn that is under way.
    if (isLoading == isLoading_)
        return;
    isLoading_ = isLoading;
    animation_.stop();
    if (isLoading_) {
        // Each turn starts again from 0, so the icon never winds back between turns.
        animation_.setStartValue(0.0);
        animation_.setEndValue(360.0);
        animation_.setDuration(800);
        animation_.setEasingCurve(QEasingCurve::Linear);
        animation_.setLoopCount(-1);
    } else {
        // Starts at the angle drawn now: stopped at 270, the icon turns back through 270 degrees
        // to 0 in 200 ms.
        animation_.setStartValue(rotation_);
        animation_.setEndValue(0.0);
        animation_.setDuration(200);
        animation_.setEasingCurve(Easing::easeOut());
        // Both branches share one animation object, so each sets every property. A loop count of
        // -1 left over from the spin would repeat the return without end.
        animation_.setLoopCount(1);
    }
    animation_.start();
}

bool MacRefreshButton::isSpinning() const
{
    // The loop count tells the spin from the run back to rest, during which the animation is
    // running too.
    return animation_.state() == QAbstractAnimation::Running && animation_.loopCount() == -1;
}

QSize MacRefreshButton::sizeHint() const
{
    return {refreshSide, refreshSide};
}

void MacRefreshButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre first makes the rotation turn the glyph about its own
    // middle; glyphRect then spans -7 to 7 on both axes.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(rotation_);
    const QPixmap glyph = Symbols::pixmap(QStringLiteral("arrow.clockwise"), refreshGlyphSize,
        Palette::mutedInk(), devicePixelRatioF());
    const QRectF glyphRect(-refreshGlyphSize / 2.0, -refreshGlyphSize / 2.0, refreshGlyphSize, refreshGlyphSize);
    // The source is the pixmap's full pixel area, so a glyph of any resolution is fitted to the
    // same 14-unit square.
    painter.drawPixmap(glyphRect, glyph, glyph.rect());
}

} // namespace keldra
