#include "auth/views/AccountButtonLabel.h"

#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr QSize minimumPlateSize(260, 44);
constexpr int titleInset = 12;
constexpr qreal cornerRadius = 16;

QColor loginGreen()
{
    return Palette::shared()[Palette::Entry::loginGreen].light();
}

} // namespace

AccountButtonLabel::AccountButtonLabel(QString title, bool isPrimary, bool isBusy, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , isPrimary_(isPrimary)
    , isBusy_(isBusy)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFont(Fonts::system(15, QFont::DemiBold));
    setAccessibleName(title_);
    if (!isBusy_)
        return;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProgressSpinner(isPrimary_ ? loginGreen() : Color::white(1.0), this), 0, Qt::AlignCenter);
}

QSize AccountButtonLabel::sizeHint() const
{
    const int title = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title_)));
    return {std::max(minimumPlateSize.width(), title + 2 * titleInset), minimumPlateSize.height()};
}

QSize AccountButtonLabel::minimumSizeHint() const
{
    return minimumPlateSize;
}

QRect AccountButtonLabel::titleArea() const
{
    return rect().adjusted(titleInset, 0, -titleInset, 0);
}

QString AccountButtonLabel::displayedTitle() const
{
    return fontMetrics().elidedText(title_, Qt::ElideRight, titleArea().width());
}

void AccountButtonLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(plate, isPrimary_ ? Color::white(1.0) : Color::white(0.15));
    if (isBusy_)
        return;
    painter.setPen(isPrimary_ ? loginGreen() : Color::white(1.0));
    painter.drawText(titleArea(), Qt::AlignCenter, displayedTitle());
}

} // namespace keldra
