#include "recording/views/TranscriptLineRow.h"

#include "recording/TranscriptLineStyle.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace keldra {

TranscriptLineRow::TranscriptLineRow(TranscriptLineShape shape, std::optional<TranscriptSpeaker> lineKind,
                                     std::optional<QString> time, bool isActive, int headingWidth, QWidget* leading,
                                     QWidget* content, QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
    , lineKind_(lineKind)
    , time_(std::move(time))
    , isActive_(isActive)
    , activeBlend_(isActive ? 1 : 0)
    , fade_(new QVariantAnimation(this))
    , content_(content)
{
    fade_->setDuration(150);
    fade_->setEasingCurve(Easing::easeOut());
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        activeBlend_ = value.toReal();
        applyColors();
    });
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, gapAbove() + (shape_.isGroupStart ? 8 : 4), 10, shape_.isGroupEnd ? 8 : 4);
    row->setAlignment(Qt::AlignTop);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignTop);
    row->addWidget(makeHeading(headingWidth), 0, Qt::AlignTop);
    if (content_)
        row->addWidget(content_, 1, Qt::AlignTop);
    connect(&Appearance::shared(), &Appearance::changed, this, &TranscriptLineRow::applyColors);
    applyColors();
}

int TranscriptLineRow::gapAbove() const
{
    return shape_.isGroupStart && !shape_.isFirst ? 8 : 0;
}

QWidget* TranscriptLineRow::makeHeading(int headingWidth)
{
    auto* heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("transcript-line-heading"));
    heading->setFixedWidth(headingWidth);
    if (!shape_.showsHeading) {
        heading->setFixedHeight(1);
        return heading;
    }
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(0);
    if (time_) {
        // Digits of one width, so times line up down the column.
        timeLabel_ = new EqualDigitsLabel(QStringLiteral("transcript-line-time"), Fonts::system(11, QFont::Medium), heading);
        timeLabel_->setText(*time_);
        timeLabel_->setFixedWidth(44);
        timeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(timeLabel_);
    }
    if (lineKind_) {
        const bool others = *lineKind_ == TranscriptSpeaker::others;
        chevron_ = new QLabel(heading);
        chevron_->setObjectName(QStringLiteral("transcript-line-speaker"));
        chevron_->setAlignment(Qt::AlignCenter);
        chevron_->setToolTip(others ? tr("Others (system audio)") : tr("You (microphone)"));
        chevron_->setAccessibleName(others ? tr("Others") : tr("You"));
        row->addWidget(chevron_, 1);
    } else {
        row->addStretch(1);
    }
    return heading;
}

void TranscriptLineRow::setIsActive(bool isActive)
{
    if (isActive == isActive_)
        return;
    isActive_ = isActive;
    fade_->stop();
    if (MotionPreference::shared().reduceMotion()) {
        activeBlend_ = isActive ? 1 : 0;
        applyColors();
        return;
    }
    fade_->setStartValue(activeBlend_);
    fade_->setEndValue(isActive ? 1.0 : 0.0);
    fade_->start();
}

namespace {

QColor transcriptRowBlend(const QColor& from, const QColor& to, qreal amount)
{
    const auto mix = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

QColor TranscriptLineRow::shownTextColor() const
{
    return transcriptRowBlend(transcriptLineTextColor(shape_, false), transcriptLineTextColor(shape_, true), activeBlend_);
}

QColor TranscriptLineRow::shownBackground() const
{
    // A clear block fades from the active fill's own colour, not from black.
    QColor idle = transcriptRowBackground(shape_, false);
    if (idle.alpha() == 0) {
        idle = transcriptRowBackground(shape_, true);
        idle.setAlpha(0);
    }
    return transcriptRowBlend(idle, transcriptRowBackground(shape_, true), activeBlend_);
}

void TranscriptLineRow::copyTranscript(const std::vector<TranscriptSegmentDTO>& segments)
{
    QGuiApplication::clipboard()->setText(speakerLabels(segments));
}

void TranscriptLineRow::applyColors()
{
    if (content_) {
        QPalette palette = content_->palette();
        palette.setColor(QPalette::WindowText, shownTextColor());
        palette.setColor(QPalette::Text, shownTextColor());
        content_->setPalette(palette);
    }
    if (timeLabel_) {
        QPalette palette = timeLabel_->palette();
        palette.setColor(QPalette::WindowText, Palette::faintInk());
        timeLabel_->setPalette(palette);
    }
    if (chevron_) {
        const bool others = *lineKind_ == TranscriptSpeaker::others;
        QColor colour = others ? Palette::lightBlue() : Palette::faintInk();
        if (others)
            colour.setAlphaF(0.8f);
        chevron_->setPixmap(Symbols::pixmap(others ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"),
                                            10, colour, devicePixelRatioF()));
    }
    update();
}

void TranscriptLineRow::paintEvent(QPaintEvent*)
{
    const QColor fill = shownBackground();
    if (fill.alpha() == 0)
        return;
    // Rounded where the group begins and ends, so that a group reads as one block.
    const qreal top = isActive_ || shape_.isGroupStart ? 8 : 0;
    const qreal bottom = isActive_ || shape_.isGroupEnd ? 8 : 0;
    const QRectF block(0, gapAbove(), width(), height() - gapAbove());
    const QPainterPath path = transcriptBlockPath(block, top, bottom);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
}

} // namespace keldra
