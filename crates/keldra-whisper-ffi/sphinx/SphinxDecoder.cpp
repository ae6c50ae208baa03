#include "SphinxDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>

namespace keldra::sphinx {

struct SphinxDecoder::Handles {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* decoder = nullptr;

    ~Handles()
    {
        if (decoder) {
            ps_free(decoder);
        }
        if (config) {
            cmd_ln_free_r(config);
        }
    }
};

namespace {

void requireExisting(const std::string& path, const char* what)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error(std::string(what) + " missing: " + path);
    }
}

bool isFiller(const std::string& word)
{
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+';
}

// "read(2)" is the second pronunciation of "read".
std::string baseWord(std::string word)
{
    const std::size_t paren = word.find('(');
    if (paren != std::string::npos && paren > 0 && word.back() == ')') {
        word.resize(paren);
    }
    return word;
}

} // namespace

SphinxDecoder::SphinxDecoder(const SphinxModelSet& models)
    : handles_(std::make_unique<Handles>())
{
    // The log stream is global to the library: a decoder's own log file would close the one
    // another decoder still writes to. Silence it once for all of them instead.
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });
    requireExisting(models.acousticModel, "acoustic model");
    requireExisting(models.languageModel, "language model");
    requireExisting(models.dictionary, "dictionary");
    handles_->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", models.acousticModel.c_str(), "-lm",
                                   models.languageModel.c_str(), "-dict", models.dictionary.c_str(), nullptr);
    if (!handles_->config) {
        throw std::runtime_error("configuration rejected");
    }
    handles_->decoder = ps_init(handles_->config);
    if (!handles_->decoder) {
        throw std::runtime_error("models could not be loaded");
    }
}

SphinxDecoder::~SphinxDecoder() = default;

std::vector<SphinxWord> SphinxDecoder::words()
{
    std::vector<SphinxWord> words;
    for (ps_seg_t* it = ps_seg_iter(handles_->decoder); it; it = ps_seg_next(it)) {
        const char* text = ps_seg_word(it);
        const std::string word = text ? baseWord(text) : std::string();
        int start = 0;
        int end = 0;
        ps_seg_frames(it, &start, &end);
        if (!isFiller(word)) {
            words.push_back({word, start, std::max(start, end + 1)});
        }
    }
    return words;
}

void SphinxDecoder::begin()
{
    if (ps_start_utt(handles_->decoder) < 0) {
        throw std::runtime_error("utterance could not start");
    }
}

void SphinxDecoder::feed(std::span<const std::int16_t> samples)
{
    if (ps_process_raw(handles_->decoder, samples.data(), samples.size(), FALSE, FALSE) < 0) {
        throw std::runtime_error("samples rejected");
    }
}

std::string SphinxDecoder::partialText()
{
    std::int32_t score = 0;
    const char* hypothesis = ps_get_hyp(handles_->decoder, &score);
    return hypothesis ? hypothesis : "";
}

std::vector<SphinxWord> SphinxDecoder::finish()
{
    if (ps_end_utt(handles_->decoder) < 0) {
        throw std::runtime_error("utterance could not end");
    }
    return words();
}

std::vector<SphinxWord> SphinxDecoder::decode(std::span<const std::int16_t> samples)
{
    if (ps_start_utt(handles_->decoder) < 0) {
        throw std::runtime_error("utterance could not start");
    }
    const bool processed = ps_process_raw(handles_->decoder, samples.data(), samples.size(), FALSE, TRUE) >= 0;
    if (ps_end_utt(handles_->decoder) < 0 || !processed) {
        throw std::runtime_error("samples rejected");
    }
    return words();
}

std::vector<std::int16_t> SphinxDecoder::toSamples(std::span<const float> samples)
{
    std::vector<std::int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float s) {
        const float scaled = std::isfinite(s) ? std::round(s * 32768.0F) : 0.0F;
        return static_cast<std::int16_t>(std::clamp(scaled, -32768.0F, 32767.0F));
    });
    return out;
}

} // namespace keldra::sphinx
