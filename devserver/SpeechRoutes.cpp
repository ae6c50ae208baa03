/*
 * Plays out a Thread's spoken summary as a small state machine kept in the ThreadStore.
 * requestThreadSpeech() stores "pending" with a new workflow id; the next threadSpeech() settles
 * that status by the Thread's script and, once ready, gives an address built from the id. A fetch
 * of that address goes through speechAudio(), which finds the Thread from the id and reads the
 * script again to choose what to send. The sound is one generated second of tone, sent once or
 * repeated as a long stream.
 */
#include "devserver/SpeechRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/RangedReply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ThreadStore.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <thread>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr const char* audioPrefix = "/media/speech/";
constexpr const char* audioSuffix = ".wav";
constexpr const char* tonePath = "/media/tone.wav";

// Writes the lowest byte first, as WAV wants: 16000 (0x3E80) in four bytes is 80 3E 00 00. The
// size may be at most 4, the width of the value.
void appendLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

constexpr std::uint32_t toneRate = 16000;

std::string wavHeader(std::uint32_t dataSize)
{
    std::string wav = "RIFF";
    // The RIFF size counts what follows its own field: the 44-byte header less 8, plus the
    // samples. One second holds 16000 * 2 = 32000 bytes, so the field says 32036.
    appendLittleEndian(wav, 36 + dataSize, 4);
    wav += "WAVEfmt ";
    appendLittleEndian(wav, 16, 4);
    appendLittleEndian(wav, 1, 2); // PCM
    appendLittleEndian(wav, 1, 2); // mono
    appendLittleEndian(wav, toneRate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; the three must agree
    // with the rate, the single channel and the 16-bit samples.
    appendLittleEndian(wav, toneRate * 2, 4);
    appendLittleEndian(wav, 2, 2);
    appendLittleEndian(wav, 16, 2);
    wav += "data";
    appendLittleEndian(wav, dataSize, 4);
    return wav;
}

// One second of the tone's samples; a whole number of periods, so seconds follow on smoothly.
const std::string& toneSecond()
{
    static const std::string samples = [] {
        std::string bytes;
        for (std::uint32_t i = 0; i < toneRate; ++i) {
            const double sample = 0.3 * std::sin(2 * std::numbers::pi * 440.0 * i / toneRate);
            // The peak is 0.3 * 32767, about 9830, so the cast to 16 bits cannot overflow. Going
            // through int16_t keeps negative samples in two's complement.
            appendLittleEndian(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767)), 2);
        }
        return bytes;
    }();
    return samples;
}

std::string audioURL(const RouteRequest& request, const std::string& workflowId)
{
    return "http://" + request.http.get_header_value("Host") + audioPrefix + workflowId + audioSuffix;
}

// Moves a pending render on as the Thread's script says; an endless one never leaves pending.
std::string settledStatus(const std::string& script)
{
    if (script == speechOutcomeName(SpeechOutcome::endless))
        return "pending";
    if (script == speechOutcomeName(SpeechOutcome::failed))
        return "failed";
    // The other outcomes, and a script that matches no name, count as ready; they differ later, in
    // the address given or in what it serves.
    return "ready";
}

Reply speechAudio(const ThreadStore& threads, const RouteRequest& request)
{
    const std::string& file = request.params.at("file");
    // The suffix is tested before it is cut off, so the length below cannot wrap round;
    // "tts-1.wav" looks up "tts-1".
    if (!file.ends_with(audioSuffix))
        return notFound();
    const auto threadId = threads.threadOfSpeech(file.substr(0, file.size() - std::string_view(audioSuffix).size()));
    if (!threadId)
        return notFound();
    const std::string script = threads.speechScript(*threadId);
    // The status read has already said ready with an address; this outcome shows up here, as a 404
    // on the audio itself.
    if (script == speechOutcomeName(SpeechOutcome::missingAudio))
        return notFound();
    if (script == speechOutcomeName(SpeechOutcome::garbageAudio))
        return Reply{200, "audio/wav", "this is not a sound file"};
    if (script == speechOutcomeName(SpeechOutcome::longAudio))
        return longSpeechAudio();
    // A player reading the address itself asks for ranges, as of any file server.
    return rangedReply(request.http.get_header_value("Range"), speechTone(), "audio/wav");
}

} // namespace

std::string speechOutcomeName(SpeechOutcome outcome)
{
    switch (outcome) {
    case SpeechOutcome::ready:
        return "ready";
    case SpeechOutcome::failed:
        return "failed";
    case SpeechOutcome::endless:
        return "endless";
    case SpeechOutcome::missingAudio:
        return "missing";
    case SpeechOutcome::garbageAudio:
        return "garbage";
    case SpeechOutcome::localAddress:
        return "local";
    case SpeechOutcome::longAudio:
        return "long";
    }
    return "ready";
}

std::optional<SpeechOutcome> speechOutcomeNamed(const std::string& name)
{
    // A new outcome must be added to this list as well as to the switch above, or its name is
    // never found. The match is exact: "missing" is known, "missingAudio" is not.
    for (const SpeechOutcome outcome : {SpeechOutcome::ready, SpeechOutcome::failed, SpeechOutcome::endless,
             SpeechOutcome::missingAudio, SpeechOutcome::garbageAudio, SpeechOutcome::localAddress,
             SpeechOutcome::longAudio}) {
        if (speechOutcomeName(outcome) == name)
            return outcome;
    }
    return std::nullopt;
}

std::string speechToneURL(const RouteRequest& request)
{
    return "http://" + request.http.get_header_value("Host") + tonePath;
}

const std::string& speechTone()
{
    static const std::string tone = wavHeader(static_cast<std::uint32_t>(toneSecond().size())) + toneSecond();
    return tone;
}

Reply longSpeechAudio()
{
    Reply reply{200, "audio/wav", {}};
    // Copies of the callback share this count through the pointer, while each reply starts its own
    // at zero.
    auto sent = std::make_shared<std::uint32_t>(0);
    reply.produce = [sent]() -> std::optional<std::string> {
        if (*sent == longSpeechSeconds)
            return std::nullopt;
        std::string piece;
        // The header promises the full 2100 * 32000 = 67,200,000 bytes at the start, so the stream
        // must run to its last second to match it. The first piece goes out at once; the other
        // 2099 wait 20 ms each, about 42 seconds in total.
        if (*sent == 0)
            piece = wavHeader(longSpeechSeconds * static_cast<std::uint32_t>(toneSecond().size()));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++*sent;
        return piece + toneSecond();
    };
    return reply;
}

Reply threadSpeech(ThreadStore& threads, const RouteRequest& request)
{
    auto thread = threads.thread(request.userId, request.params.at("id"));
    if (!thread)
        return notFound();
    // Reading the status is what moves a render on. The result is stored, so a settled status
    // stays as it is until a new request, even if the script changes.
    if (thread->ttsStatus == "pending") {
        thread->ttsStatus = settledStatus(threads.speechScript(thread->id));
        threads.setSpeech(request.userId, thread->id, thread->ttsStatus, thread->ttsWorkflowId);
    }
    ordered_json reply{{"status", thread->ttsStatus}};
    if (thread->ttsStatus == "ready" && thread->ttsWorkflowId)
        reply["url"] = threads.speechScript(thread->id) == speechOutcomeName(SpeechOutcome::localAddress)
            ? std::string("file:///etc/passwd")
            : audioURL(request, *thread->ttsWorkflowId);
    if (thread->ttsWorkflowId)
        reply["workflowId"] = *thread->ttsWorkflowId;
    return jsonReply(200, reply);
}

Reply requestThreadSpeech(ThreadStore& threads, const RouteRequest& request)
{
    if (!threads.thread(request.userId, request.params.at("id")))
        return notFound();
    // A missing or null summary is accepted; one of another type, such as a number, is a bad
    // request and leaves the stored speech as it was.
    const auto body = objectBody(request);
    if (!body || (body->contains("summary") && !(*body)["summary"].is_string() && !(*body)["summary"].is_null()))
        return badRequest();
    // Each request starts over with a new id and "pending", even when an earlier render is ready.
    const std::string workflowId = crypto::newId("tts-");
    threads.setSpeech(request.userId, request.params.at("id"), "pending", workflowId);
    return jsonReply(200, ordered_json{{"status", "pending"}, {"workflowId", workflowId}});
}

void addSpeechAudioRoute(Router& router, Store& store)
{
    // The route's handler shares ownership of this store, so it lives on after this function
    // returns.
    const auto threads = std::make_shared<ThreadStore>(store);
    router.add("GET", std::string(audioPrefix) + "{file}", false,
        [threads](const RouteRequest& request) { return speechAudio(*threads, request); });
    router.add("GET", tonePath, false, [](const RouteRequest&) { return Reply{200, "audio/wav", speechTone()}; });
}

} // namespace keldra::devserver
