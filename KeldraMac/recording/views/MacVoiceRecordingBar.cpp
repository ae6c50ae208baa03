#include "recording/views/MacVoiceRecordingBar.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

QToolButton* makeButton(const QString& objectName, const QString& label, QWidget* parent, std::function<void()> action)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setToolTip(label);
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

} // namespace

MacVoiceRecordingBar::MacVoiceRecordingBar(float audioLevel, double duration, bool isTranscribing,
                                           std::function<void()> onCancel, std::function<void()> onStop,
                                           QWidget* parent)
    : QWidget(parent)
    , audioLevel_(audioLevel)
    , duration_(duration)
    , isTranscribing_(isTranscribing)
    , cancel_(makeButton(QStringLiteral("voice-cancel"), tr("Cancel"), this, std::move(onCancel)))
    , level_(new QProgressBar(this))
    , status_(new QLabel(this))
    , stop_(makeButton(QStringLiteral("voice-stop"), tr("Stop"), this, std::move(onStop)))
{
    setObjectName(QStringLiteral("voice-recording-bar"));
    level_->setObjectName(QStringLiteral("voice-level"));
    level_->setRange(0, 100);
    level_->setTextVisible(false);
    level_->setFixedSize(48, 4);
    status_->setObjectName(QStringLiteral("voice-status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setFont(Fonts::system(12, QFont::Medium));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(8);
    row->addWidget(cancel_);
    row->addWidget(level_);
    row->addWidget(status_);
    row->addStretch(1);
    row->addWidget(stop_);
    setFixedHeight(44);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacVoiceRecordingBar::applyColors);
    setValues(audioLevel, duration, isTranscribing);
}

void MacVoiceRecordingBar::setValues(float audioLevel, double duration, bool isTranscribing)
{
    audioLevel_ = audioLevel;
    duration_ = duration;
    isTranscribing_ = isTranscribing;
    level_->setValue(levelPercent());
    status_->setText(statusText());
    stop_->setEnabled(!isTranscribing_);
    applyColors();
}

QString MacVoiceRecordingBar::statusText() const
{
    if (isTranscribing_)
        return tr("Transcribing...");
    const double seconds = std::isfinite(duration_) ? std::clamp(duration_, 0.0, 359999.0) : 0.0;
    const int whole = int(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

int MacVoiceRecordingBar::levelPercent() const
{
    return std::isfinite(audioLevel_) ? int(std::lround(std::clamp(audioLevel_, 0.0f, 1.0f) * 100)) : 0;
}

void MacVoiceRecordingBar::applyColors()
{
    const QColor quiet = Palette::mutedInk();
    cancel_->setIcon(Symbols::icon(QStringLiteral("xmark"), 12, quiet));
    stop_->setIcon(Symbols::icon(QStringLiteral("stop.fill"), 12, Palette::red()));
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, quiet);
    status_->setPalette(palette);
}

} // namespace keldra
