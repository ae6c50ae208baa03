// The C entries: each one catches everything, stores a message and returns null.

#include "keldra_whisper.h"

#include "EngineError.h"
#include "JsonWriter.h"
#include "LastError.h"
#include "Utf8.h"
#include "WhisperEngine.h"

#include <cstring>
#include <exception>
#include <new>

using keldra::whisper::EngineError;
using keldra::whisper::JsonWriter;
using keldra::whisper::LastError;
using keldra::whisper::WhisperEngine;

// The opaque handle C callers hold. A handle from local_whisper_create has its engine set, because
// loading throws rather than giving none.
struct LocalWhisperEngine {
    std::unique_ptr<WhisperEngine> engine;
};

namespace {

enum class ResultForm { plainText, json };

// Null and invalid UTF-8 both become none, so a bad language or prompt is dropped and the
// transcription still runs.
std::optional<std::string> utf8OrNone(const char* text)
{
    if (!text || keldra::whisper::firstUtf8Fault(text)) {
        return std::nullopt;
    }
    return std::string(text);
}

// The copy is made with new[] and belongs to the caller, who must return it through
// local_whisper_free_string. A result holding a NUL byte is refused, because a C reader would take
// the text as ending there.
char* resultString(const std::string& result)
{
    const std::size_t nul = result.find('\0');
    if (nul != std::string::npos) {
        LastError::store("result contains null byte: at byte " + std::to_string(nul));
        return nullptr;
    }
    char* copy = new char[result.size() + 1];
    std::memcpy(copy, result.c_str(), result.size() + 1);
    return copy;
}

char* transcribe(LocalWhisperEngine* handle, const float* samples, size_t count, const char* language,
                 const char* prompt, ResultForm form)
{
    if (!handle || !samples) {
        LastError::store("null handle or samples");
        return nullptr;
    }
    try {
        WhisperEngine& engine = *handle->engine;
        // A cancelled run is not a failure: the caller gets an empty string, or JSON with empty
        // text and no words, and no error is stored. Null is kept for real errors.
        if (!engine.run({samples, count}, utf8OrNone(language), utf8OrNone(prompt).value_or(""))) {
            return resultString(form == ResultForm::json ? JsonWriter::result("", {}) : "");
        }
        const WhisperEngine::Transcript transcript = engine.transcript();
        return resultString(form == ResultForm::json ? JsonWriter::result(transcript.text, transcript.words)
                                                     : transcript.text);
    } catch (const std::exception& error) {
        LastError::store(error.what());
    } catch (...) {
        LastError::store("unknown error");
    }
    return nullptr;
}

} // namespace

extern "C" {

LocalWhisperEngine* local_whisper_create(const char* model_path)
{
    if (!model_path) {
        LastError::store("model_path is null");
        return nullptr;
    }
    if (const auto fault = keldra::whisper::firstUtf8Fault(model_path)) {
        LastError::store("invalid model_path UTF-8: " + fault->description());
        return nullptr;
    }
    try {
        return new LocalWhisperEngine{WhisperEngine::load(model_path)};
    } catch (const std::exception& error) {
        LastError::store(error.what());
    } catch (...) {
        LastError::store("unknown error");
    }
    return nullptr;
}

// Null is accepted, as delete ignores it. No other call may still be using the handle.
void local_whisper_free(LocalWhisperEngine* engine)
{
    delete engine;
}

// Null until a call on this thread has failed. A later success does not clear the message, so read
// it only after a call has returned null, and on the same thread.
const char* local_whisper_last_error(void)
{
    return LastError::message();
}

void local_whisper_free_string(char* text)
{
    delete[] text;
}

char* local_whisper_transcribe(LocalWhisperEngine* engine, const float* samples, size_t sample_count,
                               const char* language, const char* initial_prompt)
{
    return transcribe(engine, samples, sample_count, language, initial_prompt, ResultForm::plainText);
}

char* local_whisper_transcribe_words(LocalWhisperEngine* engine, const float* samples, size_t sample_count,
                                     const char* language, const char* initial_prompt)
{
    return transcribe(engine, samples, sample_count, language, initial_prompt, ResultForm::json);
}

// A transcription blocks the thread that called it, so this is called from another one while it
// runs. A null handle is ignored.
void local_whisper_cancel(LocalWhisperEngine* engine)
{
    if (engine) {
        engine->engine->cancel();
    }
}

} // extern "C"
