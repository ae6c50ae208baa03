#pragma once

#include "platform/MediaPlayer.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;
class QTimer;

namespace keldra {

// The platform player on Linux: a QMediaPlayer on the GStreamer backend with its own audio output.
// Made only inside the media player library (platform/MediaPlayerLibrary.h). Main thread only.
class GStreamerMediaPlayer final : public QObject, public MediaPlayer {
    Q_OBJECT

public:
    GStreamerMediaPlayer(const QUrl& url, Observer observer);
    ~GStreamerMediaPlayer() override;

    void play() override;
    void pause() override;
    void seek(double time) override;
    void setDefaultRate(float rate) override;
    void setRate(float rate) override;
    std::optional<ItemError> itemError() const override;
    void replaceItem(const QUrl& url, Observer observer) override;

private:
    explicit GStreamerMediaPlayer(Observer observer);
    void mediaStatusChanged();
    void playbackStateChanged();
    void settleStop();
    void reportTimeControlStatus();
    void reportEnd();
    void errorOccurred();
    void reportTime();
    double seconds(qint64 milliseconds) const;

    Observer observer_;
    QMediaPlayer* player_;
    QAudioOutput* output_;
    QTimer* ticker_;
    float defaultRate_ = 1;
    bool ready_ = false;
    bool failed_ = false;
    bool ended_ = false;
    // Counts the items, so that a stop settled after a replacement is not the new item's end.
    quint64 item_ = 0;
};

} // namespace keldra
