/*
 * Paints a tinted band that holds an icon, a wrapped message and the buttons its owner adds. The
 * band's colour is looked up at each paint, but the icon's pixmap and the text colour are set
 * ahead of time. So applyColors runs at construction and again when the appearance changes, then
 * asks for a repaint.
 */
#include "recording/views/RecordingBanner.h"

#include "recording/views/RecordingScreenStyle.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace keldra {

RecordingBanner::RecordingBanner(const QString& objectName, QString symbol, Color iconColor, Color background,
                                 QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , iconColor_(iconColor)
    , background_(background)
    , icon_(new QLabel(this))
    , message_(Labels::plainText(objectName + QStringLiteral("-text"), Fonts::system(12, QFont::Medium), this))
    , row_(new QHBoxLayout(this))
{
    setObjectName(objectName);
    message_->setWordWrap(true);
    // At most three lines; a longer message is cut rather than pushing the screen down.
    message_->setMaximumHeight(QFontMetrics(message_->font()).lineSpacing() * 3);
    row_->setContentsMargins(24, 12, 24, 12);
    row_->setSpacing(8);
    row_->addWidget(icon_, 0, Qt::AlignVCenter);
    // The message alone has a stretch factor, so it takes the spare width and keeps the buttons at
    // the trailing end.
    row_->addWidget(message_, 1, Qt::AlignVCenter);
    connect(&Appearance::shared(), &Appearance::changed, this, &RecordingBanner::applyColors);
    applyColors();
}

void RecordingBanner::setMessage(const QString& text)
{
    message_->setText(text);
}

QString RecordingBanner::message() const
{
    return message_->text();
}

void RecordingBanner::addButton(QPushButton* button)
{
    // The button must not be null. From here the banner is its parent and deletes it.
    button->setParent(this);
    row_->addWidget(button, 0, Qt::AlignVCenter);
}

void RecordingBanner::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), background_.current());
}

void RecordingBanner::applyColors()
{
    icon_->setPixmap(Symbols::pixmap(symbol_, 13, iconColor_.current(), devicePixelRatioF()));
    Labels::setTextColor(*message_, recording_style::bannerText().current());
    update();
}

} // namespace keldra
