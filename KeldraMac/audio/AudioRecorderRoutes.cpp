#include "AudioRecorder.h"

// Route changes and system-audio rebuilds come with their own change; until then the system tap
// stays the one made at start.

namespace keldra {

void AudioRecorder::outputRouteChanged() {}

void AudioRecorder::routeMonitorChanged(const QStringList&) {}

} // namespace keldra
