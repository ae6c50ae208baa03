#pragma once

#include "platform/MediaPlayer.h"

namespace keldra {

// What the media player library (libkeldra_media, the only code that links Qt Multimedia) offers
// the program: one table, exported under mediaPlayerEntriesSymbol and found with dlsym.
struct MediaPlayerEntries {
    std::unique_ptr<MediaPlayer> (*makeAddressPlayer)(const QUrl& url, MediaPlayer::Observer observer);
};

inline constexpr char mediaPlayerEntriesSymbol[] = "keldra_media_player_entries";

} // namespace keldra
