#include "auth/views/AccountButtonLabel.h"

#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr QSize plateSize(260, 44);
constexpr qreal cornerRadius = 16;

QColor loginGreen()
{
    return Palette::shared()[Palette::loginGreen].light();
}

} // namespace

AccountButtonLabel::AccountButtonLabel(QString title, bool isPrimary, bool isBusy, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , isPrimary_(isPrimary)
    , isBusy_(isBusy)
{
    setFixedSize(plateSize);
    setFont(Fonts::system(15, QFont::DemiBold));
    setAccessibleName(title_);
    if (!isBusy_)
        return;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProgressSpinner(isPrimary_ ? loginGreen() : Color::white(1.0), this), 0, Qt::AlignCenter);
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
    const QRect textArea = rect().adjusted(12, 0, -12, 0);
    painter.drawText(textArea, Qt::AlignCenter, fontMetrics().elidedText(title_, Qt::ElideRight, textArea.width()));
}

} // namespace keldra
