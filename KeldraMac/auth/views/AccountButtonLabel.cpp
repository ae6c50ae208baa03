#include "auth/views/AccountButtonLabel.h"

#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr QSize plateSize(260, 44);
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
    setFixedSize(plateSize);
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
    return plateSize;
}

QStringList AccountButtonLabel::displayedLines() const
{
    const QFontMetrics metrics = fontMetrics();
    QTextLayout layout(title_, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    qreal bottom = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        const bool noRoomAfter = bottom + 2 * metrics.lineSpacing() > height();
        if (noRoomAfter) {
            lines << metrics.elidedText(title_.mid(line.textStart()).simplified(), Qt::ElideRight, width());
            break;
        }
        lines << title_.mid(line.textStart(), line.textLength()).trimmed();
        bottom += metrics.lineSpacing();
    }
    layout.endLayout();
    return lines;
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
    painter.drawText(rect(), Qt::AlignCenter, displayedLines().join(u'\n'));
}

} // namespace keldra
