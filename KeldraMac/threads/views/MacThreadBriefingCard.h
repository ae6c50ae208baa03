#pragma once

#include "threads/ThreadTrack.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace keldra {

class ProgressSpinner;
class ThreadsPlayerState;

// The Thread's spoken-briefing card at the top of its info sidebar: "AUDIO BRIEFING", a round play
// button, a draggable progress bar and the elapsed and total time. It keeps no state: it draws the
// screen's player and calls it.
class MacThreadBriefingCard : public QWidget {
    Q_OBJECT

public:
    explicit MacThreadBriefingCard(ThreadsPlayerState& playerState, QWidget* parent = nullptr);

    // The current track, else the first one.
    std::optional<ThreadTrack> shownTrack() const;
    bool isPreparing() const;
    QString elapsedText() const;
    QString durationText() const;

    // The play button's action: starts the first track while none is current, else pauses or
    // resumes.
    void togglePlayback();
    // A drag on the progress bar at x across a bar of the given width.
    void scrub(double x, double width);

    QAbstractButton* playButton() const { return playButton_; }

private:
    const ThreadTrack* currentTrack() const;
    void refresh();

    ThreadsPlayerState& playerState_;
    QWidget* controls_;
    QAbstractButton* playButton_;
    ProgressSpinner* spinner_;
    QWidget* progressBar_;
    QLabel* elapsed_;
    QLabel* duration_;
};

} // namespace keldra
