#include "logging/views/NetworkRequestRow.h"

#include "logging/views/DebugStyle.h"
#include "logging/views/MacDebugNetworkView.h"
#include "ui/ButtonAccessible.h"
#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

using namespace DebugStyle;

namespace {

constexpr int padding = 8;
constexpr int lineGap = 3;
constexpr int itemGap = 6;
constexpr QMargins badgePadding(6, 2, 6, 2);

QFont badgeFont()
{
    return Fonts::system(10, QFont::DemiBold);
}

QFont timeFont()
{
    return Fonts::system(10);
}

QFont whereFont()
{
    return Fonts::system(12);
}


QRect badgeRect(const QRect& line)
{
    const QFontMetrics metrics(badgeFont());
    return {line.left(), line.top(), 0, metrics.height() + badgePadding.top() + badgePadding.bottom()};
}

} // namespace

NetworkRequestRow::NetworkRequestRow(const CapturedRequest& request, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , method_(request.method.value_or(QStringLiteral("?")))
    , time_(request.timeText)
    , where_(request.path && !request.path->isEmpty() ? *request.path : request.url.value_or(QStringLiteral("Unknown URL")))
    , selected_(selected)
{
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    std::tie(badgeText_, badgeColour_) = MacDebugNetworkView::badge(request);
    setObjectName(QStringLiteral("debug-network.row"));
    setProperty("selected", selected);
    setAccessibleName(badgeText_ + u' ' + method_ + u' ' + where_ + u' ' + time_);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize NetworkRequestRow::sizeHint() const
{
    const int top = badgeRect(QRect()).height();
    return {200, padding + top + lineGap + QFontMetrics(whereFont()).height() + padding};
}

void NetworkRequestRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_)
        painter.fillRect(rect(), Color::withOpacity(Palette::accent(), 0.12f));
    const QRect inner = rect().adjusted(padding, padding, -padding, -padding);

    // The badge: its text in its colour on a capsule of the same colour at 12 %.
    const QFontMetrics badgeMetrics(badgeFont());
    QRect badge = badgeRect(inner);
    badge.setWidth(badgeMetrics.horizontalAdvance(badgeText_) + badgePadding.left() + badgePadding.right());
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
    painter.fillPath(capsule, Color::withOpacity(badgeColour_, 0.12f));
    painter.setFont(badgeFont());
    painter.setPen(badgeColour_);
    painter.drawText(badge, Qt::AlignCenter, badgeText_);

    const QRect topLine(inner.left(), badge.top(), inner.width(), badge.height());
    painter.setFont(monospaced(10, true));
    painter.setPen(Palette::mutedInk());
    painter.drawText(topLine.adjusted(badge.width() + itemGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, method_);
    painter.setFont(timeFont());
    painter.setPen(mutedText());
    painter.drawText(topLine, Qt::AlignRight | Qt::AlignVCenter, time_);

    const QRect secondLine(inner.left(), badge.bottom() + 1 + lineGap, inner.width(), QFontMetrics(whereFont()).height());
    painter.setFont(whereFont());
    painter.setPen(valueColour());
    painter.drawText(secondLine, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(whereFont()).elidedText(where_, Qt::ElideMiddle, secondLine.width()));
}

} // namespace keldra
