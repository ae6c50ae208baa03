/*
 * Shows one option and reports clicks without changing its own selection. Two labels carry the
 * texts, while paintEvent() draws the indicator in the space that the layout keeps free on the
 * left. A click runs the action given at construction, and the indicator moves only when the
 * caller answers with setSelected(). The constructor and setSelected() write isSelected_ and the
 * button's checked state together, so the two agree.
 */
#include "ui/MacRadioRow.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/OwnerCheckedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int indicatorSide = 16;
constexpr qreal dotSide = 5;
constexpr qreal ringWidth = 1.5;

} // namespace

MacRadioRow::MacRadioRow(QString title, QString subtitle, bool isSelected, std::function<void()> action,
                         QWidget* parent)
    : QAbstractButton(parent)
    , title_(PaletteWidgets::text(QStringLiteral("settings.radio.title"), Fonts::named(QStringLiteral("Charter-Bold"), 14),
                                  &Palette::ink, this))
    , subtitle_(PaletteWidgets::text(QStringLiteral("settings.radio.subtitle"), Fonts::system(11), &Palette::mutedInk,
                                     this))
    , isSelected_(isSelected)
{
    title_->setText(title);
    subtitle_->setText(subtitle);
    subtitle_->setWordWrap(true);
    // The texts are part of the button: clicks on them reach the row.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button's own copy of the title is not drawn: paintEvent() paints only the indicator and
    // the focus frame.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // Must come before setChecked(), which Qt ignores on a button that is not checkable.
    setCheckable(true);
    setChecked(isSelected);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    // Box layouts add no spacing beside a spacer: the indicator's room includes its gap.
    row->addSpacing(indicatorSide + 12);
    // The stretch gives the texts all the remaining width, within which the subtitle wraps.
    row->addLayout(texts, 1);

    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    takeAccessibleToggleAsClick(*this, [this] { return isSelected_; });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QString MacRadioRow::title() const
{
    return title_->text();
}

QString MacRadioRow::subtitle() const
{
    return subtitle_->text();
}

void MacRadioRow::setSelected(bool isSelected)
{
    // Written before setChecked(), so a slot on the toggled signal already reads the new selection
    // from isSelected().
    isSelected_ = isSelected;
    setChecked(isSelected);
    update();
}

QRect MacRadioRow::indicatorRect() const
{
    // Centred vertically in whole pixels: a row 41 high puts the top at (41 - 16) / 2 = 12.
    return QRect(0, (height() - indicatorSide) / 2, indicatorSide, indicatorSide);
}

void MacRadioRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(indicatorRect());
    if (isSelected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(circle);
        const QPointF centre = circle.center();
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(centre.x() - dotSide / 2, centre.y() - dotSide / 2, dotSide, dotSide));
    } else {
        const qreal half = ringWidth / 2;
        painter.setPen(QPen(Palette::faintestInk(), ringWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so insetting by half its width, 0.75, keeps the whole ring
        // inside the 16 pixel square.
        painter.drawEllipse(circle.adjusted(half, half, -half, -half));
    }
    if (hasFocus()) {
        painter.setPen(QPen(Palette::accent(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the one-pixel line within the row's bounds.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

} // namespace keldra
