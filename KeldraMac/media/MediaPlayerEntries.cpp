/*
 * Exports a constant table whose one function makes a GStreamer player for an address, owned by
 * the caller and reporting to the given observer.
 */
#include "platform/MediaPlayerEntries.h"

#include "media/GStreamerMediaPlayer.h"

namespace {

std::unique_ptr<keldra::MediaPlayer> makeAddressPlayer(const QUrl& url, keldra::MediaPlayer::Observer observer)
{
    return std::make_unique<keldra::GStreamerMediaPlayer>(url, std::move(observer));
}

} // namespace

// The library's only exported symbol.
extern "C" __attribute__((visibility("default"))) const keldra::MediaPlayerEntries keldra_media_player_entries{
    makeAddressPlayer};
