#pragma once

#include "devserver/Reply.h"

#include <cstdint>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
class Store;
class ThreadStore;
struct RouteRequest;

// How a Thread's spoken summary ends once asked for: ready with a tone to play, failed, pending for
// ever, ready with an address that answers 404, ready with an address that serves no audio, ready
// with a local file's address that no client may open, or ready with a long tone sent slowly.
enum class SpeechOutcome { ready, failed, endless, missingAudio, garbageAudio, localAddress, longAudio };

// "ready", "failed", "endless", "missing", "garbage", "local" or "long".
std::string speechOutcomeName(SpeechOutcome outcome);
std::optional<SpeechOutcome> speechOutcomeNamed(const std::string& name);

// The speech resource of a Thread: a request starts a render that the next status read finds done
// (or as the Thread's scripted outcome says); a finished render carries the address of its audio.
Reply threadSpeech(ThreadStore& threads, const RouteRequest& request);
Reply requestThreadSpeech(ThreadStore& threads, const RouteRequest& request);

// Serves the rendered speech under "/media/speech/", and the plain tone at speechToneURL(),
// without authorisation as a media player fetches them.
void addSpeechAudioRoute(Router& router, Store& store);

// The address of the plain tone on the server the request reached.
std::string speechToneURL(const RouteRequest& request);

// One second of a 440 Hz tone as 16-bit mono PCM in a WAV file.
const std::string& speechTone();

// The long recording: 2,100 seconds of the tone (about 64 MiB) as a live stream without a length,
// its header and first second at once, then a second every 20 ms.
inline constexpr std::uint32_t longSpeechSeconds = 2100;
Reply longSpeechAudio();

} // namespace keldra::devserver
