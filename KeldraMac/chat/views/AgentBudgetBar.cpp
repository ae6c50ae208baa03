/*
 * Paints a rounded track and over it a fill as wide as the used fraction. The setters store a
 * value and ask for a repaint, and an appearance change asks for one too, so paintEvent fetches
 * the colours afresh.
 */
#include "chat/views/AgentBudgetBar.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr int budgetBarWidth = 120;
constexpr int budgetBarHeight = 6;

} // namespace

AgentBudgetBar::AgentBudgetBar(QWidget* parent)
    : QWidget(parent)
    , tint_(&Palette::selectionBlue)
{
    setObjectName(QStringLiteral("agent-progress-budget-bar"));
    setMaximumWidth(budgetBarWidth);
    setFixedHeight(budgetBarHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void AgentBudgetBar::setFraction(double fraction)
{
    // NaN is handled first because clamp would let it through, and as it never equals itself the
    // test below would repaint each time. 1.7 becomes 1.
    fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    update();
}

void AgentBudgetBar::setTint(std::function<QColor()> tint)
{
    tint_ = std::move(tint);
    update();
}

QSize AgentBudgetBar::sizeHint() const
{
    return {budgetBarWidth, budgetBarHeight};
}

void AgentBudgetBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);
    painter.fillPath(trackShape, Palette::separator());
    // An empty bar stops here, as the minimum below would otherwise draw a dot. At 120 by 6, a
    // fraction of 0.02 gives 2.4, raised to 6.
    if (fraction_ <= 0)
        return;
    // The fill never gets narrower than its own rounded ends.
    const qreal width = std::max(track.height(), track.width() * fraction_);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(track.topLeft(), QSizeF(width, track.height())), radius, radius);
    painter.fillPath(fill, tint_());
}

} // namespace keldra
