/*
 * Builds one row that has two faces: waveform and time while recording, spinner and text while
 * transcribing, with cancel and Done at its ends in both. Values enter through setValues, which
 * the constructor also calls once the children and the layout exist, so a single place decides
 * what is shown and enabled. Presses leave through the two callbacks. The colours are applied
 * again with each new set of values and when the appearance changes.
 */
#include "recording/views/MacVoiceRecordingBar.h"

#include "recording/views/SpeechWaveformView.h"
#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// Both buttons replace the style's own painting, so they have to dim themselves when disabled.
constexpr double disabledOpacity = 0.4;

// The round cancel button: "xmark" on a quiet circle.
class VoiceCancelButton : public QToolButton {
public:
    explicit VoiceCancelButton(QWidget* parent)
        : QToolButton(parent)
    {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::quietFill());
        painter.drawEllipse(QRectF(rect()));
        const QPixmap glyph = Symbols::pixmap(QStringLiteral("xmark"), 12, Palette::mutedInk(), devicePixelRatioF());
        // The centre of the 28 by 28 button is 14 in QRectF, where QRect would round it to 13, so
        // the glyph covers 8 to 20 on both axes. The source is the whole pixmap, so its size in
        // pixels does not change its size on screen.
        painter.drawPixmap(QRectF(QRectF(rect()).center() - QPointF(6, 6), QSizeF(12, 12)), glyph, glyph.rect());
    }
};

// "Done" after a white stop square, on red, at its ideal size.
class VoiceDoneButton : public QToolButton {
public:
    explicit VoiceDoneButton(QWidget* parent)
        : QToolButton(parent)
    {
        setText(tr("Done"));
        setFont(Fonts::system(12, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        // With a fixed policy the layout gives the button exactly its sizeHint.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Left padding 12, square 10, gap 4, the text, right padding 12. paintEvent draws at the
        // same offsets, so the two must change together. Rounding up below keeps the last fraction
        // of the text from being cut.
        const double width = 12 + 10 + 4 + metrics.horizontalAdvance(text()) + 12;
        const double height = 6 + std::max(10.0, metrics.height()) + 6;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(capsule, Palette::red());
        const double middle = height() / 2.0;
        QPainterPath square;
        square.addRoundedRect(QRectF(12, middle - 5, 10, 10), 2, 2);
        painter.fillPath(square, Qt::white);
        painter.setPen(Qt::white);
        painter.setFont(font());
        // The text starts at 26, which is the padding, the square and the gap: 12 + 10 + 4.
        painter.drawText(QRectF(26, 0, width() - 26 - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

// transcribing_ is declared before transcribingText_ in the class and so is made first; the label
// needs it as its parent.
MacVoiceRecordingBar::MacVoiceRecordingBar(float audioLevel, double duration, bool isTranscribing,
                                           std::function<void()> onCancel, std::function<void()> onStop,
                                           QWidget* parent)
    : QWidget(parent)
    , duration_(duration)
    , isTranscribing_(isTranscribing)
    , cancel_(new VoiceCancelButton(this))
    , waveform_(new SpeechWaveformView(audioLevel, 24, 3, 2.5, 32, 3, this))
    // Digits of equal width, so the time does not jitter as it counts.
    , time_(new EqualDigitsLabel(QStringLiteral("voice-time"), Fonts::system(13, QFont::Medium), this))
    , transcribing_(new QWidget(this))
    , transcribingText_(Labels::plainText(QStringLiteral("voice-status"), Fonts::system(12, QFont::Medium), transcribing_))
    , spinner_(new ProgressSpinner(Palette::mutedInk(), transcribing_, 12))
    , stop_(new VoiceDoneButton(this))
{
    setObjectName(QStringLiteral("voice-recording-bar"));
    cancel_->setObjectName(QStringLiteral("voice-cancel"));
    cancel_->setAccessibleName(tr("Cancel"));
    cancel_->setToolTip(tr("Cancel"));
    stop_->setObjectName(QStringLiteral("voice-stop"));
    stop_->setAccessibleName(tr("Done"));
    // An empty callback is allowed: the press then does nothing.
    connect(cancel_, &QToolButton::clicked, this, [action = std::move(onCancel)] {
        if (action)
            action();
    });
    connect(stop_, &QToolButton::clicked, this, [action = std::move(onStop)] {
        if (action)
            action();
    });
    waveform_->setFixedHeight(28);
    waveform_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    transcribingText_->setText(tr("Transcribing..."));
    auto* transcribingRow = new QHBoxLayout(transcribing_);
    transcribingRow->setContentsMargins(0, 0, 0, 0);
    transcribingRow->setSpacing(8);
    transcribingRow->addWidget(spinner_);
    transcribingRow->addWidget(transcribingText_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(12);
    row->addWidget(cancel_);
    // A hidden widget takes no room in the layout, so both faces can share the row. Whichever is
    // shown splits the free width with the stretch before Done, which keeps Done at the trailing
    // edge.
    row->addWidget(transcribing_, 1, Qt::AlignCenter);
    row->addWidget(waveform_, 1);
    row->addWidget(time_);
    row->addStretch(1);
    row->addWidget(stop_);
    setFixedHeight(44);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacVoiceRecordingBar::applyColors);
    setValues(audioLevel, duration, isTranscribing);
}

void MacVoiceRecordingBar::setValues(float audioLevel, double duration, bool isTranscribing)
{
    // Stored before the label is set, because timeText reads duration_.
    duration_ = duration;
    isTranscribing_ = isTranscribing;
    waveform_->setAudioLevel(audioLevel);
    time_->setText(timeText());
    waveform_->setVisible(!isTranscribing_);
    time_->setVisible(!isTranscribing_);
    transcribing_->setVisible(isTranscribing_);
    // While transcribing, neither button can be pressed, so neither callback runs from a click.
    cancel_->setEnabled(!isTranscribing_);
    stop_->setEnabled(!isTranscribing_);
    applyColors();
}

QString MacVoiceRecordingBar::timeText() const
{
    // The upper bound keeps the cast below defined: a double too large for long long has no valid
    // conversion. NaN and infinity are caught before the clamp and count as 0.
    const double seconds = std::isfinite(duration_) ? std::clamp(duration_, 0.0, 1e12) : 0.0;
    const auto whole = static_cast<long long>(seconds);
    // The fraction is dropped, not rounded: 67.9 becomes 67, then 67 / 60 = 1 and 67 % 60 = 7,
    // padded to "1:07".
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void MacVoiceRecordingBar::applyColors()
{
    // The labels and the spinner are handed their colours, so they need new ones when the
    // appearance changes. The buttons ask the palette as they paint, so a repaint is enough for
    // them.
    Labels::setTextColor(*time_, Palette::controlGlyph());
    Labels::setTextColor(*transcribingText_, Palette::mutedInk());
    spinner_->setTint(Palette::mutedInk());
    update();
}

} // namespace keldra
