/*
 * Shows one value as selectable text beside its copy button, on a rounded card that the widget
 * paints itself. The constructor fixes the text and the button; a change of appearance only asks
 * for a repaint, in which paintEvent() reads the card's colours afresh.
 */
#include "codebase/views/AssistantValueRow.h"

#include "ui/Appearance.h"
#include "ui/AssistantCopyButton.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

AssistantValueRow::AssistantValueRow(const QString& text, const QString& copyText, const QString& copyLabel,
                                     bool monospaced, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assistant-value"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    QFont font = Fonts::system(13);
    if (monospaced) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed font brings its own size, so it is set to that of the 12 point system
        // font, one step below the 13 used for plain values.
        font.setPointSizeF(Fonts::system(12).pointSizeF());
    }
    QLabel* value = PaletteWidgets::paragraph(QStringLiteral("assistant-value-text"), text, font, &Palette::label, this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1, Qt::AlignTop);
    auto* copy = new AssistantCopyButton(copyText, copyLabel, tr("Copy"), this);
    copy->setObjectName(QStringLiteral("assistant-value-copy"));
    row->addWidget(copy, 0, Qt::AlignTop);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void AssistantValueRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    painter.fillPath(shape, Palette::quietFill());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
