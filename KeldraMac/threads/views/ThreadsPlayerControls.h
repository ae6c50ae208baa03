#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace keldra {

class ThreadsPlayerState;

// The briefing card's controls for one Thread: play or pause its spoken summary, the playhead,
// the time played, the speed, and a note while the recording is being prepared. The first press
// selects the Thread's track; later presses pause and resume it.
class ThreadsPlayerControls : public QWidget {
    Q_OBJECT

public:
    ThreadsPlayerControls(ThreadsPlayerState& state, QString trackId, QWidget* parent = nullptr);

    QToolButton* playButton() const { return playButton_; }
    QSlider* progressSlider() const { return progressSlider_; }
    QLabel* elapsedLabel() const { return elapsedLabel_; }
    QComboBox* speedChoice() const { return speedChoice_; }
    QLabel* preparingLabel() const { return preparingLabel_; }

private:
    bool isCurrent() const;
    void pressPlay();
    void refresh();

    ThreadsPlayerState& state_;
    QString trackId_;
    QToolButton* playButton_;
    QSlider* progressSlider_;
    QLabel* elapsedLabel_;
    QComboBox* speedChoice_;
    QLabel* preparingLabel_;
};

} // namespace keldra
