/*
 * Turns a buffer of speech samples into text with a decoder from a process-wide pool. decode takes
 * an idle decoder or loads a new one, runs one utterance through recognise and gives the decoder
 * back. The pool's mutex guards just the idle list, so recognition itself runs unlocked.
 */
#include "platform/PocketSphinxDecoder.h"

#include <pocketsphinx.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace keldra {

namespace {

const std::string modelFolder = std::string(KELDRA_POCKETSPHINX_MODELDIR) + "/en-us";
const std::string acousticModel = modelFolder + "/en-us";
const std::string languageModel = modelFolder + "/en-us.lm.bin";
const std::string dictionary = modelFolder + "/cmudict-en-us.dict";

struct DecoderFree {
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
using Decoder = std::unique_ptr<ps_decoder_t, DecoderFree>;

Decoder makeDecoder()
{
    // The library's log goes nowhere: it writes a few hundred lines per decoder otherwise.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel.c_str(), "-lm",
                                   languageModel.c_str(), "-dict", dictionary.c_str(), "-logfn", "/dev/null",
                                   nullptr);
    if (!config)
        throw std::runtime_error("speech recognizer configuration failed");
    Decoder decoder(ps_init(config));
    // ps_init keeps its own reference to the configuration, so this one is dropped whether or not
    // it succeeded.
    cmd_ln_free_r(config);
    if (!decoder)
        throw std::runtime_error("speech recognizer could not load its model");
    return decoder;
}

// Idle decoders; one is taken for a call and given back after it.
class DecoderPool {
public:
    // The lock ends before makeDecoder, so one caller's model load holds up nobody else. Three
    // simultaneous calls on an empty pool load three decoders, and all three are kept once given
    // back.
    Decoder take()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                Decoder decoder = std::move(idle_.back());
                idle_.pop_back();
                return decoder;
            }
        }
        return makeDecoder();
    }

    void giveBack(Decoder decoder)
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(decoder));
    }

private:
    std::mutex mutex_;
    std::vector<Decoder> idle_;
};

DecoderPool& pool()
{
    static DecoderPool shared;
    return shared;
}

std::string recognise(ps_decoder_t* decoder, const std::int16_t* samples, std::size_t count)
{
    if (ps_start_utt(decoder) < 0)
        throw std::runtime_error("speech recognizer could not start");
    const int processed = count == 0 ? 0 : ps_process_raw(decoder, samples, count, FALSE, TRUE);
    // Ending is tested first so that the utterance is closed even when processing returned a
    // negative number.
    if (ps_end_utt(decoder) < 0 || processed < 0)
        throw std::runtime_error("speech recognizer failed");
    int32 score = 0;
    const char* hypothesis = ps_get_hyp(decoder, &score);
    // Null means no words were found. The text belongs to the decoder, so it is copied before
    // another call can reuse it.
    return hypothesis ? std::string(hypothesis) : std::string();
}

} // namespace

bool PocketSphinxDecoder::isAvailable()
{
    std::error_code error;
    return std::filesystem::is_directory(acousticModel, error) && std::filesystem::is_regular_file(languageModel, error)
        && std::filesystem::is_regular_file(dictionary, error);
}

std::string PocketSphinxDecoder::decode(const std::int16_t* samples, std::size_t count)
{
    Decoder decoder = pool().take();
    // If this throws, the unique_ptr frees the decoder and it never goes back to the pool.
    std::string text = recognise(decoder.get(), samples, count);
    pool().giveBack(std::move(decoder));
    return text;
}

} // namespace keldra
