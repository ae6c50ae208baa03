/*
 * Turns 16-bit samples into words with their frame ranges, using a pocketsphinx library that is
 * loaded at run time. The first decoder opens the library and fills a table of function pointers,
 * and all later calls go through that table. A decoder owns one configuration and one pocketsphinx
 * decoder. Live audio goes through begin, any number of feed calls with partialText in between,
 * and finish; decode takes a whole recording in one call. Both ways read their result from the
 * same segment walk, and failures are thrown as std::runtime_error.
 */
#include "SphinxDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <dlfcn.h>
#include <sys/stat.h>

namespace keldra::sphinx {

namespace {

// pocketsphinx's entries (sphinxbase's come through its dependencies), opened once, with the
// first decoder, and kept open for the life of the process.
struct SphinxEntries {
    // decltype takes only the type from the header, so these fields don't make the program link
    // against the library.
    decltype(&cmd_ln_init) cmdLineInit;
    decltype(&cmd_ln_free_r) cmdLineFree;
    decltype(&err_set_logfp) setLogFile;
    decltype(&ps_args) arguments;
    decltype(&ps_init) init;
    decltype(&ps_free) free;
    decltype(&ps_start_utt) startUtterance;
    decltype(&ps_process_raw) processRaw;
    decltype(&ps_end_utt) endUtterance;
    decltype(&ps_get_hyp) hypothesis;
    decltype(&ps_seg_iter) segments;
    decltype(&ps_seg_next) nextSegment;
    decltype(&ps_seg_word) segmentWord;
    decltype(&ps_seg_frames) segmentFrames;
};

// The pointer type comes from the field and the entry from the string. Nothing checks that the two
// belong together, so a wrong pair would compile and fail only when called.
template <class Entry>
void resolve(void* library, const char* name, Entry& entry)
{
    entry = reinterpret_cast<Entry>(::dlsym(library, name));
    if (!entry) {
        throw std::runtime_error(std::string("pocketsphinx has no ") + name);
    }
}

SphinxEntries openSphinx()
{
    // RTLD_NOW binds all functions at once, so an unusable library fails here and not in the
    // middle of decoding. RTLD_LOCAL keeps its symbols away from libraries loaded later.
    void* library = ::dlopen(KELDRA_POCKETSPHINX_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        throw std::runtime_error("pocketsphinx cannot be loaded: " KELDRA_POCKETSPHINX_SONAME);
    }
    SphinxEntries entries{};
    resolve(library, "cmd_ln_init", entries.cmdLineInit);
    resolve(library, "cmd_ln_free_r", entries.cmdLineFree);
    resolve(library, "err_set_logfp", entries.setLogFile);
    resolve(library, "ps_args", entries.arguments);
    resolve(library, "ps_init", entries.init);
    resolve(library, "ps_free", entries.free);
    resolve(library, "ps_start_utt", entries.startUtterance);
    resolve(library, "ps_process_raw", entries.processRaw);
    resolve(library, "ps_end_utt", entries.endUtterance);
    resolve(library, "ps_get_hyp", entries.hypothesis);
    resolve(library, "ps_seg_iter", entries.segments);
    resolve(library, "ps_seg_next", entries.nextSegment);
    resolve(library, "ps_seg_word", entries.segmentWord);
    resolve(library, "ps_seg_frames", entries.segmentFrames);
    // The log stream is global to the library: a decoder's own log file would close the one
    // another decoder still writes to. Silence it once for all of them instead.
    entries.setLogFile(nullptr);
    return entries;
}

// Throws std::runtime_error when the library or one of its entries is missing; a later call tries
// again.
const SphinxEntries& sphinx()
{
    // Initialised once even if several threads create their first decoder together; the others
    // wait.
    static const SphinxEntries entries = openSphinx();
    return entries;
}

} // namespace

struct SphinxDecoder::Handles {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* decoder = nullptr;

    ~Handles()
    {
        // Both checks matter when the constructor throws halfway. If the library could not be
        // loaded, both handles are null and sphinx() isn't called again, which would throw out of
        // a destructor. The decoder goes first, as it was made from the configuration.
        if (decoder) {
            sphinx().free(decoder);
        }
        if (config) {
            sphinx().cmdLineFree(config);
        }
    }
};

namespace {

void requireExisting(const std::string& path, const char* what)
{
    struct stat info {};
    // Tests only that the path exists, so a directory passes as well as a file.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error(std::string(what) + " missing: " + path);
    }
}

bool isFiller(const std::string& word)
{
    // The empty test comes first because front() needs a character. Drops markers such as "<s>",
    // "<sil>" and "[NOISE]".
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+';
}

// "read(2)" is the second pronunciation of "read".
std::string baseWord(std::string word)
{
    const std::size_t paren = word.find('(');
    // For "read(2)" the parenthesis is at 4 and "read" remains. A word that starts with one, or
    // has no closing one at its end, stays whole.
    if (paren != std::string::npos && paren > 0 && word.back() == ')') {
        word.resize(paren);
    }
    return word;
}

} // namespace

SphinxDecoder::SphinxDecoder(const SphinxModelSet& models)
    : handles_(std::make_unique<Handles>())
{
    const SphinxEntries& library = sphinx();
    requireExisting(models.acousticModel, "acoustic model");
    requireExisting(models.languageModel, "language model");
    requireExisting(models.dictionary, "dictionary");
    // The null at the end closes the variable argument list, and TRUE makes the library reject
    // unknown options. The leading null asks for a new configuration.
    handles_->config = library.cmdLineInit(nullptr, library.arguments(), TRUE, "-hmm", models.acousticModel.c_str(),
                                           "-lm", models.languageModel.c_str(), "-dict", models.dictionary.c_str(),
                                           nullptr);
    if (!handles_->config) {
        throw std::runtime_error("configuration rejected");
    }
    handles_->decoder = library.init(handles_->config);
    if (!handles_->decoder) {
        throw std::runtime_error("models could not be loaded");
    }
}

// Defined here, where Handles is complete, as the unique_ptr needs that to delete it.
SphinxDecoder::~SphinxDecoder() = default;

std::vector<SphinxWord> SphinxDecoder::words()
{
    std::vector<SphinxWord> words;
    // The library frees the iterator when it steps past the last segment, so the loop must not be
    // left early.
    for (ps_seg_t* it = sphinx().segments(handles_->decoder); it; it = sphinx().nextSegment(it)) {
        const char* text = sphinx().segmentWord(it);
        const std::string word = text ? baseWord(text) : std::string();
        int start = 0;
        int end = 0;
        sphinx().segmentFrames(it, &start, &end);
        if (!isFiller(word)) {
            // The library's end frame is inclusive and the stored one exclusive: frames 10 to 19
            // become 10 and 20. An end before the start gives an empty range, not a negative one.
            words.push_back({word, start, std::max(start, end + 1)});
        }
    }
    return words;
}

void SphinxDecoder::begin()
{
    if (sphinx().startUtterance(handles_->decoder) < 0) {
        throw std::runtime_error("utterance could not start");
    }
}

void SphinxDecoder::feed(std::span<const std::int16_t> samples)
{
    // The first FALSE keeps the search running as samples arrive, which gives partialText
    // something to return; the second says that more may follow. The size counts samples, not
    // bytes.
    if (sphinx().processRaw(handles_->decoder, samples.data(), samples.size(), FALSE, FALSE) < 0) {
        throw std::runtime_error("samples rejected");
    }
}

std::string SphinxDecoder::partialText()
{
    std::int32_t score = 0;
    const char* hypothesis = sphinx().hypothesis(handles_->decoder, &score);
    // There is no hypothesis until something is recognised, and a std::string must not be built
    // from null.
    return hypothesis ? hypothesis : "";
}

std::vector<SphinxWord> SphinxDecoder::finish()
{
    if (sphinx().endUtterance(handles_->decoder) < 0) {
        throw std::runtime_error("utterance could not end");
    }
    return words();
}

std::vector<SphinxWord> SphinxDecoder::decode(std::span<const std::int16_t> samples)
{
    if (sphinx().startUtterance(handles_->decoder) < 0) {
        throw std::runtime_error("utterance could not start");
    }
    // TRUE marks the samples as the whole utterance. A failure is only noted here, because the
    // utterance must be ended before the decoder can start another.
    const bool processed = sphinx().processRaw(handles_->decoder, samples.data(), samples.size(), FALSE, TRUE) >= 0;
    // endUtterance stands first so that it runs even when processing failed.
    if (sphinx().endUtterance(handles_->decoder) < 0 || !processed) {
        throw std::runtime_error("samples rejected");
    }
    return words();
}

std::vector<std::int16_t> SphinxDecoder::toSamples(std::span<const float> samples)
{
    std::vector<std::int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float s) {
        // NaN and infinities become silence, since converting NaN to an integer is undefined. 0.5
        // gives 16384, while 1.0 gives 32768 and is clamped to 32767.
        const float scaled = std::isfinite(s) ? std::round(s * 32768.0F) : 0.0F;
        return static_cast<std::int16_t>(std::clamp(scaled, -32768.0F, 32767.0F));
    });
    return out;
}

} // namespace keldra::sphinx
