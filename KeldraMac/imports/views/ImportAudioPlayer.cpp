#include "imports/views/ImportAudioPlayer.h"

#include "api/models/ImportFormatting.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace keldra {

namespace {

// The slider counts tenths of a second.
constexpr double sliderSteps = 10;

// A filled accent circle with the white play or pause sign, dimmed until the recording is ready.
class PlayPauseButton : public QPushButton {
public:
    explicit PlayPauseButton(QWidget* parent)
        : QPushButton(parent)
    {
        // Not the sheet's default: a Return typed in a field never plays the recording.
        setAutoDefault(false);
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    void setPlaying(bool playing)
    {
        playing_ = playing;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1 : 0.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(rect()));
        // The play sign's weight sits left of its box: one point right centres it to the eye.
        const QPixmap sign = Symbols::pixmap(playing_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 17,
                                             Qt::white, devicePixelRatioF());
        const QSizeF shown = QSizeF(sign.size()) / sign.devicePixelRatio();
        const qreal shift = playing_ ? 0 : 1;
        painter.drawPixmap(QPointF((width() - shown.width()) / 2 + shift, (height() - shown.height()) / 2), sign);
    }

private:
    bool playing_ = false;
};

// The position as assistive technology reads it: a slider over the seconds of the recording whose
// value reads "1:05 of 3:20". Qt's own would read the slider's steps, tenths of a second.
class PositionAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PositionAccessible(QSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<const ImportAudioPlayer*>(widget()->parentWidget())->spokenPosition();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return slider().value() / sliderSteps; }
    void setCurrentValue(const QVariant& value) override { slider().setValue(int(std::lround(value.toDouble() * sliderSteps))); }
    QVariant maximumValue() const override { return slider().maximum() / sliderSteps; }
    QVariant minimumValue() const override { return slider().minimum() / sliderSteps; }
    QVariant minimumStepSize() const override { return 1 / sliderSteps; }

private:
    QSlider& slider() const { return *static_cast<QSlider*>(widget()); }
};

QAccessibleInterface* positionFactory(const QString&, QObject* object)
{
    auto* slider = qobject_cast<QSlider*>(object);
    return slider && qobject_cast<ImportAudioPlayer*>(slider->parentWidget()) ? new PositionAccessible(slider) : nullptr;
}

// A player's position slider, read through PositionAccessible from the start.
QSlider* positionSlider(ImportAudioPlayer* player)
{
    [[maybe_unused]] static const bool described = (QAccessible::installFactory(positionFactory), true);
    return new QSlider(Qt::Horizontal, player);
}

} // namespace

ImportAudioPlayer::ImportAudioPlayer(QUrl url, MediaPlayerFactory makePlayer, QWidget* parent)
    : QWidget(parent)
    , url_(std::move(url))
    , playback_(std::move(makePlayer))
    , button_(new PlayPauseButton(this))
    , slider_(positionSlider(this))
    , elapsed_(PaletteWidgets::equalDigits(QStringLiteral("import-audio-elapsed"), Fonts::system(12), Palette::faintInk, this))
    , total_(PaletteWidgets::equalDigits(QStringLiteral("import-audio-total"), Fonts::system(12), Palette::faintInk, this))
{
    setObjectName(QStringLiteral("import-audio-player"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    button_->setObjectName(QStringLiteral("import-audio-play"));
    row->addWidget(button_);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    slider_->setObjectName(QStringLiteral("import-audio-position"));
    slider_->setAccessibleName(QStringLiteral("Position"));
    const auto tint = [this] {
        QPalette colours = slider_->palette();
        colours.setColor(QPalette::Highlight, Palette::accent());
        slider_->setPalette(colours);
    };
    tint();
    connect(&Appearance::shared(), &Appearance::changed, slider_, tint);
    column->addWidget(slider_);
    auto* times = new QHBoxLayout;
    times->addWidget(elapsed_);
    times->addStretch(1);
    times->addWidget(total_);
    column->addLayout(times);
    row->addLayout(column, 1);
    connect(button_, &QPushButton::clicked, &playback_, &ImportAudioPlayback::toggle);
    // Every change seeks: a drag, a click on the track, a key. The player's own reports are set
    // with the slider's signals blocked.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { playback_.seek(value / sliderSteps); });
    connect(&playback_, &ImportAudioPlayback::changed, this, &ImportAudioPlayer::refresh);
    refresh();
}

void ImportAudioPlayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    playback_.load(url_);
}

void ImportAudioPlayer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    playback_.teardown();
}

QString ImportAudioPlayer::spokenPosition() const
{
    return formatDuration(playback_.currentTime()) + QStringLiteral(" of ") + formatDuration(playback_.duration());
}

void ImportAudioPlayer::refresh()
{
    const bool playing = playback_.isPlaying();
    const QString title = playing ? QStringLiteral("Pause the original recording") : QStringLiteral("Play the original recording");
    static_cast<PlayPauseButton*>(button_)->setPlaying(playing);
    button_->setAccessibleName(title);
    button_->setToolTip(title);
    button_->setEnabled(playback_.isReady());
    const double duration = playback_.duration();
    {
        const QSignalBlocker reporting(slider_);
        slider_->setRange(0, int(std::lround((duration > 0.1 ? duration : 0.1) * sliderSteps)));
        if (!slider_->isSliderDown())
            slider_->setValue(int(std::lround(playback_.currentTime() * sliderSteps)));
    }
    slider_->setEnabled(playback_.isReady());
    // Qt's AT-SPI bridge sends a slider's value as a number alone and never its text: screen readers
    // there hear the spoken position as the description.
    slider_->setAccessibleDescription(spokenPosition());
    elapsed_->setText(formatDuration(playback_.currentTime()));
    total_->setText(playback_.failed() ? QStringLiteral("Can't play this file") : formatDuration(duration));
}

} // namespace keldra
