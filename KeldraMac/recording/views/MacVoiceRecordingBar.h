#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace keldra {

class SpeechWaveformView;

// The bar the compose island shows while dictation records or transcribes: cancel, the live
// waveform and the time recorded (or that it is transcribing), and Done. It holds no state of its
// own: the owner passes the values and receives the two presses.
class MacVoiceRecordingBar : public QWidget {
    Q_OBJECT

public:
    MacVoiceRecordingBar(float audioLevel, double duration, bool isTranscribing, std::function<void()> onCancel,
                         std::function<void()> onStop, QWidget* parent = nullptr);

    void setValues(float audioLevel, double duration, bool isTranscribing);
    // "m:ss" with unpadded minutes ("0:07", "62:05"); a time that is not finite or below 0 reads "0:00".
    QString timeText() const;
    bool isTranscribing() const { return isTranscribing_; }
    SpeechWaveformView* waveform() const { return waveform_; }

private:
    void applyColors();

    double duration_;
    bool isTranscribing_;
    QToolButton* cancel_;
    SpeechWaveformView* waveform_;
    QLabel* time_;
    QWidget* transcribing_;
    QLabel* transcribingText_;
    QToolButton* stop_;
};

} // namespace keldra
