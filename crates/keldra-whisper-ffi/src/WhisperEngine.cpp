/*
 * Loads a model, runs it over samples and turns the recognised segments into text with timed
 * words. Loading looks at the start of the file to choose the backend. A run stores its segments
 * in the engine and the transcript is built from them afterwards, so run must come first, and each
 * new run discards the previous result. Words are grouped from tokens, then given their spelling
 * from the segment text where the two agree in number.
 */
#include "WhisperEngine.h"

#include "EngineError.h"
#include "SphinxBackend.h"
#include "Utf8.h"

#ifdef KELDRA_HAVE_WHISPER_CPP
#include "WhisperCppBackend.h"
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

namespace keldra::whisper {

namespace {

constexpr std::size_t minimumSamples = 16000;
// How a ggml model file begins.
constexpr char ggmlMagic[] = {'l', 'm', 'g', 'g'};
// Larger files are not pocketsphinx model lists.
constexpr std::streamsize manifestLimit = 64 * 1024;

// Matches the whole trimmed segment, case included: "Thank you." is dropped, but "Thank you all"
// stays.
bool isDroppedText(std::string_view trimmed)
{
    return trimmed.empty() || trimmed == "Thank you" || trimmed == "Thank you.";
}

std::unique_ptr<RecognizerBackend> ggmlBackend([[maybe_unused]] const std::string& modelPath)
{
#ifdef KELDRA_HAVE_WHISPER_CPP
    return std::make_unique<WhisperCppBackend>(modelPath);
#else
    throw EngineError::contextInitFailed("ggml model without whisper.cpp support");
#endif
}

std::unique_ptr<RecognizerBackend> sphinxBackend(const std::string& modelPath, const std::string& head)
{
    // The head is cut off at the limit, so a full one means the file may go on. The largest
    // manifest accepted is 65535 bytes.
    if (head.size() >= manifestLimit) {
        throw EngineError::contextInitFailed("unknown model format");
    }
    try {
        return std::make_unique<SphinxBackend>(sphinx::SphinxModelSet::fromManifest(modelPath, head));
    } catch (const std::runtime_error& error) {
        throw EngineError::contextInitFailed(error.what());
    }
}

struct Word {
    std::string text;
    std::int64_t t0;
    std::int64_t t1;
};

// A token that starts with white space opens a new word and others extend the last one: " hel" at
// 10 to 20 and "lo" at 20 to 35 become " hello" at 10 to 35.
std::vector<Word> groupedTokens(const RecognizerSegment& segment)
{
    std::vector<Word> words;
    for (const RecognizerToken& token : segment.tokens) {
        const std::string text = replacingInvalidUtf8(token.text);
        if (text.empty()) {
            continue;
        }
        if (words.empty() || startsWithWhiteSpace(text)) {
            words.push_back({text, token.t0, token.t1});
        } else {
            words.back().text += text;
            words.back().t1 = token.t1;
        }
    }
    // Words of white space alone would have no match in whiteSpacePieces and would upset the
    // comparison of counts in wordsOf.
    std::erase_if(words, [](const Word& word) { return trimmedWhiteSpace(word.text).empty(); });
    return words;
}

// A run of white space counts as one break, and none at either end makes an empty piece.
std::vector<std::string> whiteSpacePieces(std::string_view text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t space = leadingWhiteSpaceLength(text.substr(i))) {
            if (!piece.empty()) {
                pieces.push_back(std::exchange(piece, {}));
            }
            i += space;
        } else {
            piece += text[i++];
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

} // namespace

std::unique_ptr<WhisperEngine> WhisperEngine::load(const std::string& modelPath)
{
    struct stat info {};
    if (::stat(modelPath.c_str(), &info) != 0) {
        throw EngineError::modelNotFound(modelPath);
    }
    std::ifstream file(modelPath, std::ios::binary);
    std::string head(manifestLimit, '\0');
    file.read(head.data(), manifestLimit);
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    // The magic has no terminator, so its size is given. A file shorter than four bytes does not
    // match and is taken as a manifest.
    const bool ggml = head.compare(0, sizeof ggmlMagic, ggmlMagic, sizeof ggmlMagic) == 0;
    return std::make_unique<WhisperEngine>(ggml ? ggmlBackend(modelPath) : sphinxBackend(modelPath, head));
}

WhisperEngine::WhisperEngine(std::unique_ptr<RecognizerBackend> backend)
    : backend_(std::move(backend))
{
}

bool WhisperEngine::run(std::span<const float> samples, const std::optional<std::string>& language,
                        const std::string& initialPrompt)
{
    // Cleared first, so a flag left from an earlier run does not stop this one.
    cancelled_.store(false);
    segments_.clear();
    std::vector<float> padded;
    if (samples.size() < minimumSamples) {
        padded.assign(samples.begin(), samples.end());
        padded.resize(minimumSamples, 0.0F);
        // Points the span at the local copy, which lives until the backend returns. 4000 samples
        // gain 12000 zeros, and empty input becomes one second of silence.
        samples = padded;
    }
    segments_ = backend_->run(samples, language, initialPrompt, cancelled_);
    return !cancelled_.load();
}

WhisperEngine::Transcript WhisperEngine::transcript() const
{
    Transcript transcript;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const std::optional<std::string>& text = segments_[i].text;
        if (!text) {
            throw EngineError::transcriptionFailed("null segment text");
        }
        if (const std::optional<Utf8Fault> fault = firstUtf8Fault(*text)) {
            throw EngineError::transcriptionFailed("invalid UTF-8 segment text, " + fault->description());
        }
        // A dropped segment still uses up its index. If the second of three is dropped, the words
        // carry seg 0 and 2.
        if (isDroppedText(trimmedWhiteSpace(*text))) {
            continue;
        }
        transcript.text += *text;
        const std::vector<TimedWord> words = wordsOf(segments_[i], static_cast<int>(i));
        transcript.words.insert(transcript.words.end(), words.begin(), words.end());
    }
    return transcript;
}

std::vector<TimedWord> WhisperEngine::wordsOf(const RecognizerSegment& segment, int index)
{
    std::vector<Word> words = groupedTokens(segment);
    const std::vector<std::string> pieces = whiteSpacePieces(segment.text.value_or(""));
    // One negative time is enough to distrust them all; the segment's span is then shared out
    // evenly, so that measured and estimated times never mix.
    const bool allTimed = std::ranges::all_of(words, [](const Word& word) { return word.t0 >= 0 && word.t1 >= 0; });
    const auto n = static_cast<std::int64_t>(words.size());
    const std::int64_t span = std::max<std::int64_t>(segment.t1 - segment.t0, 0);

    std::vector<TimedWord> timed;
    for (std::int64_t k = 0; k < n; ++k) {
        const Word& word = words[static_cast<std::size_t>(k)];
        // With a segment from 100 to 160 and three words, the middle one gets 120 to 140, or 1200
        // to 1400 ms. With no words the loop is not entered, so n is never zero here.
        const std::int64_t t0 = allTimed ? word.t0 : segment.t0 + (k * span) / n;
        const std::int64_t t1 = allTimed ? word.t1 : segment.t0 + ((k + 1) * span) / n;
        const std::int64_t startMs = t0 < 0 ? 0 : t0 * 10;
        // Keeps the end from falling before the start.
        const std::int64_t endMs = std::max(t1 < 0 ? 0 : t1 * 10, startMs);
        // The segment text is preferred because a character split between two tokens has already
        // become replacement marks in the grouped word. If the counts differ, pieces cannot be
        // paired with words and the grouped text is used.
        std::string text = pieces.size() == words.size() ? pieces[static_cast<std::size_t>(k)]
                                                         : std::string(trimmedWhiteSpace(word.text));
        timed.push_back({std::move(text), startMs, endMs, index});
    }
    return timed;
}

} // namespace keldra::whisper
