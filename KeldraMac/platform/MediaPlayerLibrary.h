#pragma once

#include "platform/MediaPlayer.h"

#include <QString>

namespace keldra {

struct MediaPlayerEntries;

// The platform players, made by our media player library, which is opened (dlopen) with the
// first player rather than linked: Qt Multimedia, GStreamer's client and what they pull in then
// never load at start. Without the library every item fails at once, as an unplayable one does.
// Main thread only.
class MediaPlayerLibrary {
public:
    // The library the program ships, in lib/keldra beside the program's own folder.
    static MediaPlayerLibrary& installed();

    explicit MediaPlayerLibrary(QString path);

    MediaPlayerFactory factory();

private:
    const MediaPlayerEntries* entries();

    QString path_;
    bool opened_ = false;
    const MediaPlayerEntries* entries_ = nullptr;
};

} // namespace keldra
