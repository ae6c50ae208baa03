#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace keldra {

// The bar the compose island shows while dictation records or transcribes: cancel, the input level,
// the time recorded (or that it is transcribing), and stop.
class MacVoiceRecordingBar : public QWidget {
    Q_OBJECT

public:
    MacVoiceRecordingBar(float audioLevel, double duration, bool isTranscribing, std::function<void()> onCancel,
                         std::function<void()> onStop, QWidget* parent = nullptr);

    void setValues(float audioLevel, double duration, bool isTranscribing);
    QString statusText() const;
    // The level as the meter shows it, 0 to 100.
    int levelPercent() const;

private:
    void applyColors();

    float audioLevel_;
    double duration_;
    bool isTranscribing_;
    QToolButton* cancel_;
    QProgressBar* level_;
    QLabel* status_;
    QToolButton* stop_;
};

} // namespace keldra
