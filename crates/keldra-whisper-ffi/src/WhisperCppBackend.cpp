/*
 * Runs whisper.cpp on a block of samples and copies its segments and tokens into the engine's own
 * types. The context holds the loaded model and the state holds one run's results; both are made
 * once and reused. Results are read from the state straight after decoding, because the next run
 * replaces them. One object must therefore not run on two threads at once.
 */
#include "WhisperCppBackend.h"

#include "EngineError.h"

#include <whisper.h>

namespace keldra::whisper {

namespace {

std::string failureName(int code)
{
    switch (code) {
    case -1: return "spectrogram";
    case 7: return "encode";
    case 8: return "decode";
    default: return "generic (" + std::to_string(code) + ")";
    }
}

} // namespace

WhisperCppBackend::WhisperCppBackend(const std::string& modelPath)
{
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = true;
    params.flash_attn = false;
    params.gpu_device = 0;
    // Loaded without a state of its own, so the one created below has to be passed to each
    // decoding and result call.
    context_ = whisper_init_from_file_with_params_no_state(modelPath.c_str(), params);
    if (!context_) {
        throw EngineError::contextInitFailed("model load");
    }
    state_ = whisper_init_state(context_);
    if (!state_) {
        // The destructor does not run when a constructor throws, so the context must be freed
        // here.
        whisper_free(context_);
        throw EngineError::stateInitFailed();
    }
}

WhisperCppBackend::~WhisperCppBackend()
{
    whisper_free_state(state_);
    whisper_free(context_);
}

std::vector<RecognizerSegment> WhisperCppBackend::run(std::span<const float> samples,
                                                      const std::optional<std::string>& language,
                                                      const std::string& initialPrompt,
                                                      const std::atomic<bool>& cancelled)
{
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.greedy.best_of = 1;
    params.n_threads = 4;
    // The parameters only borrow these strings, which the caller keeps alive for the whole call.
    // With a null language whisper.cpp detects it from the audio.
    params.language = language ? language->c_str() : nullptr;
    params.initial_prompt = initialPrompt.c_str();
    params.token_timestamps = true;
    params.split_on_word = true;
    params.max_initial_ts = 0.0F;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    // No text from earlier audio is carried over as context for later decoding.
    params.n_max_text_ctx = 0;
    params.suppress_nst = true;
    // Asked before each encoder pass, and false stops the run. A cancel therefore takes effect at
    // the next pass, not in the middle of one. The lambda captures nothing, as a C callback
    // requires, so the flag travels as user data.
    params.encoder_begin_callback = [](whisper_context*, whisper_state*, void* flag) {
        return !static_cast<const std::atomic<bool>*>(flag)->load();
    };
    params.encoder_begin_callback_user_data = const_cast<std::atomic<bool>*>(&cancelled);

    const int code = whisper_full_with_state(context_, state_, params, samples.data(), static_cast<int>(samples.size()));
    if (code != 0) {
        throw EngineError::transcriptionFailed(failureName(code));
    }
    const whisper_token endOfText = whisper_token_eot(context_);
    std::vector<RecognizerSegment> segments;
    for (int i = 0; i < whisper_full_n_segments_from_state(state_); ++i) {
        RecognizerSegment segment;
        if (const char* text = whisper_full_get_segment_text_from_state(state_, i)) {
            // Missing text stays none, which WhisperEngine::transcript reports as an error. A
            // token without text becomes an empty string instead and is skipped when words are
            // grouped.
            segment.text = text;
        }
        segment.t0 = whisper_full_get_segment_t0_from_state(state_, i);
        segment.t1 = whisper_full_get_segment_t1_from_state(state_, i);
        for (int j = 0; j < whisper_full_n_tokens_from_state(state_, i); ++j) {
            const whisper_token_data data = whisper_full_get_token_data_from_state(state_, i, j);
            // Text tokens have ids below the end-of-text token; that token and the special and
            // timestamp ones follow it.
            if (data.id >= endOfText) {
                continue;
            }
            const char* text = whisper_full_get_token_text_from_state(context_, state_, i, j);
            segment.tokens.push_back({text ? text : "", data.t0, data.t1});
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

} // namespace keldra::whisper
