#pragma once

#include "imports/ImportAudioPlayback.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

namespace keldra {

// The compact player of a recording in an import card: play or pause, the position, the times.
// It loads its address while shown and lets the player go while hidden.
class ImportAudioPlayer : public QWidget {
    Q_OBJECT

public:
    ImportAudioPlayer(QUrl url, MediaPlayerFactory makePlayer, QWidget* parent = nullptr);

    ImportAudioPlayback& playback() { return playback_; }
    // The position as it is read aloud: "1:05 of 3:20".
    QString spokenPosition() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    QUrl url_;
    ImportAudioPlayback playback_;
    QPushButton* button_;
    QSlider* slider_;
    QLabel* elapsed_;
    QLabel* total_;
};

} // namespace keldra
