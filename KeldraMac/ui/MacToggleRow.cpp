/*
 * Draws a two-state switch and lays it out beside a title and an optional caption. The switch's
 * checked flag is the row's whole state: isOn reads it, setOn writes it, and a flip by the user
 * passes on through the row's toggled signal. Colours held by the labels are set again on each
 * Appearance change, while the switch reads its own when it paints.
 */
#include "ui/MacToggleRow.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace keldra {

MacSwitch::MacSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void MacSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? Palette::accent() : Palette::mutedSurface();
    if (!isEnabled())
        fill.setAlphaF(0.5);
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // In the 34 by 20 switch the track is 32 by 18 and the knob 14, drawn from x 3 when off and
    // from x 17 when on, 2 inside the track either way.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::cardBackground());
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

MacToggleRow::MacToggleRow(QString title, QString caption, QWidget* parent)
    : QWidget(parent)
    , switch_(new MacSwitch(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    std::function<void()> restyleCaption;
    // A calendar's name comes from the backend: never read as rich text.
    auto* titleLabel = new QLabel(title, this);
    title_ = titleLabel;
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 14));
    texts->addWidget(titleLabel);
    if (!caption.isEmpty()) {
        auto* captionLabel = new QLabel(caption, this);
        captionLabel->setTextFormat(Qt::PlainText);
        captionLabel->setWordWrap(true);
        captionLabel->setFont(Fonts::system(11));
        texts->addWidget(captionLabel);
        restyleCaption = [captionLabel] { Labels::setTextColor(*captionLabel, Palette::mutedInk()); };
    }
    row->addLayout(texts, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    switch_->setAccessibleName(title);
    // Every flip, a click or an assistive toggle; the model's own values are set quietly.
    connect(switch_, &QAbstractButton::toggled, this, &MacToggleRow::toggled);
    // restyleCaption is copied in here, so it has to be filled before this point; it stays empty
    // when there is no caption. The labels are the row's children and the connection ends with the
    // row, so the pointers hold.
    const auto restyle = [this, titleLabel, restyleCaption] {
        Labels::setTextColor(*titleLabel, Palette::ink());
        if (restyleCaption)
            restyleCaption();
        switch_->update();
    };
    restyle();
    connect(&Appearance::shared(), &Appearance::changed, this, restyle);
}

void MacToggleRow::setTitleFont(const QFont& font)
{
    title_->setFont(font);
}

void MacToggleRow::setOn(bool on)
{
    // Holds back the switch's toggled for this scope, so a value coming from the model is not
    // reported as a user's flip; the switch still repaints.
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(on);
}

bool MacToggleRow::isOn() const
{
    return switch_->isChecked();
}

} // namespace keldra
