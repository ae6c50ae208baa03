#include "chat/views/MacAssetCard.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int assetCardPadding = 14;
constexpr int assetCardIcon = 32;
constexpr qreal assetCardRadius = 12;

} // namespace

MacAssetCard::MacAssetCard(std::optional<QString> assetId, QString kind, QString goal, std::function<void()> onOpen,
                           QWidget* parent)
    : QAbstractButton(parent)
    , assetId_(std::move(assetId))
    , kind_(std::move(kind))
    , goal_(std::move(goal))
    , onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("chat-asset-card"));
    setEnabled(canOpen());
    setCursor(canOpen() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(title());
    setAccessibleDescription(goal_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onOpen_)
            onOpen_();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QString MacAssetCard::title() const
{
    return kind_.isEmpty() ? tr("Document") : kind_.at(0).toUpper() + kind_.mid(1);
}

QSize MacAssetCard::sizeHint() const
{
    const int text = QFontMetrics(Fonts::system(13, QFont::DemiBold)).height() + 2
        + QFontMetrics(Fonts::system(12)).height() * 2;
    return {320, std::max(assetCardIcon, text) + 2 * assetCardPadding};
}

void MacAssetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, assetCardRadius, assetCardRadius);
    painter.fillPath(shape, underMouse() && canOpen() ? Palette::mutedSurface() : Palette::cardBackground());
    painter.setPen(QPen(Palette::cardBorder(), 1));
    painter.drawPath(shape);

    const QRect icon(assetCardPadding, (height() - assetCardIcon) / 2, assetCardIcon, assetCardIcon);
    QColor wash = Palette::accent();
    wash.setAlphaF(0.1);
    QPainterPath iconShape;
    iconShape.addRoundedRect(icon, 8, 8);
    painter.fillPath(iconShape, wash);
    const QPixmap symbol = Symbols::pixmap(QStringLiteral("doc.text"), 16, Palette::accent(), devicePixelRatioF());
    const QSize symbolSize = symbol.deviceIndependentSize().toSize();
    painter.drawPixmap(icon.center().x() - symbolSize.width() / 2 + 1, icon.center().y() - symbolSize.height() / 2 + 1,
                       symbol);

    const int left = icon.right() + 12;
    const int width = this->width() - left - assetCardPadding;
    const QFont titleFont = Fonts::system(13, QFont::DemiBold);
    const QFont goalFont = Fonts::system(12);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int goalHeight = QFontMetrics(goalFont).height() * 2;
    int y = (height() - titleHeight - 2 - goalHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(Palette::strongText());
    painter.drawText(QRect(left, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(title(), Qt::ElideRight, width));
    y += titleHeight + 2;
    painter.setFont(goalFont);
    painter.setPen(Palette::mutedInk());
    painter.drawText(QRect(left, y, width, goalHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, goal_);
}

} // namespace keldra
