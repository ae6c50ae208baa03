#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QAbstractButton;
class QLabel;
class QMenu;
class QToolButton;

namespace keldra {

class MacMemoryAudioPlayer;
class MacPlayerScrubber;

// The five speeds the bar offers, in menu order.
constexpr std::array<double, 5> playbackRates{0.75, 1, 1.25, 1.5, 2};

// "m:ss" below an hour, "h:mm:ss" from an hour on; zero, negative and non-finite times read "0:00".
QString playerTimeLabel(double seconds);
// "1×", "2×" for whole rates, else the shortest form: "0.75×", "1.25×".
QString playbackRateLabel(double rate);

// A one-line bar for listening to a memory: play/pause, back and forward 10 seconds, elapsed time,
// the seek track, total time and the speed menu. It holds no playback logic: it shows the
// observed player's state and calls the player.
class MacAudioPlayerBar : public QWidget {
    Q_OBJECT

public:
    explicit MacAudioPlayerBar(MacMemoryAudioPlayer& player, QWidget* parent = nullptr);

    QAbstractButton* playButton() const { return playButton_; }
    QAbstractButton* backButton() const { return backButton_; }
    QAbstractButton* forwardButton() const { return forwardButton_; }
    QLabel* elapsedLabel() const { return elapsed_; }
    QLabel* totalLabel() const { return total_; }
    QToolButton* speedMenuButton() const { return speed_; }
    // The bar's opacity: full while ready or loading, 0.6 while idle or unavailable.
    double barOpacity() const;
    bool showsSpinner() const;
    // Fills the speed menu as the player stands now.
    void buildSpeedMenu(QMenu& menu);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<MacMemoryAudioPlayer> player_;
    QAbstractButton* playButton_;
    QAbstractButton* backButton_;
    QAbstractButton* forwardButton_;
    QLabel* elapsed_;
    MacPlayerScrubber* scrubber_;
    QLabel* total_;
    QToolButton* speed_;
};

} // namespace keldra
