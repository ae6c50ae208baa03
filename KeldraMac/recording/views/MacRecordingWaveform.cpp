/*
 * Lays nine bars out on a round badge and feeds them all the same level. Signals from the view
 * model and its recorder lead to refresh, which works out whether the badge is active and hands
 * that flag and the level to the bars. A change of visibility rewires the signals through listen
 * and then refreshes, because changes made while hidden were not heard.
 */
#include "recording/views/MacRecordingWaveform.h"

#include "audio/AudioRecorder.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacRecordingWaveBar.h"

#include <QPainter>
#include <QRegion>

namespace keldra {

// The view model is kept by reference, so it must outlive the badge.
MacRecordingWaveform::MacRecordingWaveform(RecordingViewModel& viewModel, bool isVisible, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , isVisible_(isVisible)
{
    setObjectName(QStringLiteral("recording-waveform"));
    setAccessibleName(tr("Audio level"));
    // 34 by 34 for the bars, 4 around them, clipped to a circle. The row of bars is a little wider
    // than the badge: its ends fall under the circle's edge.
    setFixedSize(42, 42);
    setMask(QRegion(rect(), QRegion::Ellipse));
    const int rowWidth = MacRecordingWaveBar::barCount * int(MacRecordingWaveBar::width)
                       + (MacRecordingWaveBar::barCount - 1) * 2;
    // The row is 9 * 3 + 8 * 2 = 43 wide in a badge of 42. The division cuts -1 / 2 to 0, so the
    // first bar starts at 0 and the last covers 40 to 43.
    const int left = (width() - rowWidth) / 2;
    const int top = (height() - int(MacRecordingWaveBar::maxHeight)) / 2;
    for (int index = 0; index < MacRecordingWaveBar::barCount; ++index) {
        auto* bar = new MacRecordingWaveBar(index, 0, false, this);
        bar->move(left + index * (int(MacRecordingWaveBar::width) + 2), top);
        bars_[std::size_t(index)] = bar;
    }
    listen();
    refresh();
}

void MacRecordingWaveform::setIsVisible(bool isVisible)
{
    if (isVisible == isVisible_)
        return;
    isVisible_ = isVisible;
    listen();
    refresh();
}

bool MacRecordingWaveform::isActive() const
{
    return isVisible_ && viewModel_.isRecording() && !viewModel_.recorder().isPaused();
}

void MacRecordingWaveform::listen()
{
    // On the first call these are empty connections, for which disconnect just returns false.
    // Without this step a badge hidden and shown again would refresh twice for each signal.
    for (QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    if (!isVisible_)
        return;
    connections_ = {
        connect(&viewModel_, &RecordingViewModel::audioLevelChanged, this, &MacRecordingWaveform::refresh),
        connect(&viewModel_, &RecordingViewModel::isRecordingChanged, this, &MacRecordingWaveform::refresh),
        connect(&viewModel_.recorder(), &AudioRecorder::recordingStateChanged, this, &MacRecordingWaveform::refresh),
    };
}

void MacRecordingWaveform::refresh()
{
    const bool active = isActive();
    const float level = active ? viewModel_.audioLevel() : 0.0f;
    for (MacRecordingWaveBar* bar : bars_)
        bar->setValues(level, active);
}

void MacRecordingWaveform::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The badge's wash is the same in both appearances.
    QColor wash(0x34, 0x4A, 0x40);
    wash.setAlphaF(0.10f);
    painter.setBrush(wash);
    painter.drawEllipse(rect());
}

} // namespace keldra
