#pragma once

namespace keldra {

// Asks Qt for its GStreamer media backend unless the user chose one ("QT_MEDIA_BACKEND"). Qt picks
// its backend once, at the first player, and only GStreamer plays over a missing audio device
// without crashing: call it before making any player.
void chooseGStreamerMediaBackend();

} // namespace keldra
