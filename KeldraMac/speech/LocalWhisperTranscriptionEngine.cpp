/*
 * Turns a WAV chunk into text with a speech library that is opened at first use. transcribe()
 * queues the work, which reads the samples, calls the library and decodes its JSON; the text goes
 * to the caller, the word timings into a map that collectedWords() copies out. State holds the
 * model handle and that map. Queue items reach it through a weak pointer, so the engine can be
 * destroyed while chunks still wait.
 */
#include "speech/LocalWhisperTranscriptionEngine.h"

#include "platform/FunctionTable.h"
#include "platform/OpenedLibrary.h"

#include <keldra_whisper.h>

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace keldra {

namespace {

// In samples, at the recorder's 16 kHz; shorter chunks are padded up to this.
constexpr std::size_t oneSecond = 16000;

// The speech library, opened with the first model a transcription loads: linked, it would load at
// every start for the few who transcribe on this computer.
#define KELDRA_WHISPER_FUNCTIONS(X) \
    X(local_whisper_create) \
    X(local_whisper_free) \
    X(local_whisper_free_string) \
    X(local_whisper_last_error) \
    X(local_whisper_transcribe_words)

struct Whisper {
    // The same list of names gives the fields here and the lookup in openedWhisper(), so the two
    // cannot drift apart.
    KELDRA_WHISPER_FUNCTIONS(KELDRA_FUNCTION_POINTER)
};

std::optional<Whisper> openedWhisper()
{
    return openFunctions<Whisper>(KELDRA_WHISPER_LIBRARY_PATH, KELDRA_TAKE_FUNCTIONS(KELDRA_WHISPER_FUNCTIONS));
}

const Whisper& whisper()
{
    const Whisper* functions = openedOnce<Whisper, openedWhisper>();
    if (!functions)
        throw TranscriptionError::engineFailure(QStringLiteral("the speech library %1 could not be opened")
                                                    .arg(QLatin1StringView(KELDRA_WHISPER_LIBRARY_PATH)));
    return *functions;
}

QString lastErrorOrUnknown()
{
    const char* message = whisper().local_whisper_last_error();
    return message ? QString::fromUtf8(message) : QStringLiteral("unknown");
}

std::uint32_t le32(const QByteArray& bytes, qsizetype at)
{
    // Copied bytewise because a chunk header may sit at an unaligned offset. The caller makes sure
    // that four bytes are there.
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

struct ChunkResult {
    QString text;
    std::vector<SourceTimedWord> words;
};

// The library's JSON; anything else is taken as the chunk's plain text, without words.
ChunkResult decodedResult(const std::string& raw)
{
    // at() and get() throw on a missing key or a wrong type, so one word without "seg" drops the
    // words decoded so far and sends the whole chunk to the plain-text fallback.
    try {
        const nlohmann::json result = nlohmann::json::parse(raw);
        ChunkResult chunk{QString::fromStdString(result.at("text").get<std::string>()), {}};
        for (const nlohmann::json& word : result.at("words")) {
            chunk.words.push_back({word.at("start_ms").get<qint64>(), word.at("end_ms").get<qint64>(),
                                   QString::fromStdString(word.at("text").get<std::string>()),
                                   word.at("seg").get<qint64>()});
        }
        return chunk;
    } catch (const nlohmann::json::exception&) {
        return {QString::fromStdString(raw), {}};
    }
}

} // namespace

struct LocalWhisperTranscriptionEngine::State {
    explicit State(QString path) : modelPath(std::move(path)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        // A handle exists only if whisper() has already succeeded, so destroying a State that
        // loaded no model does not open the library.
        if (handle)
            whisper().local_whisper_free(handle);
    }

    void loadModel();
    QString transcribe(const QByteArray& wav, std::int64_t chunkIndex, double chunkStart);

    const QString modelPath;
    LocalWhisperEngine* handle = nullptr;
    // Guards the map alone: it is written on the queue and read by whoever calls collectedWords().
    // The handle needs no lock while the queue is its one user.
    mutable std::mutex wordsLock;
    std::map<std::int64_t, SourceChunkWords> wordsByChunk;
};

void LocalWhisperTranscriptionEngine::State::loadModel()
{
    if (handle) {
        return;
    }
    // Checked before whisper(), so a missing model is reported as such and the library stays
    // unopened. After any failure the handle is still null and the next chunk tries again.
    if (!QFileInfo::exists(modelPath)) {
        throw TranscriptionError(TranscriptionError::Case::modelNotDownloaded);
    }
    handle = whisper().local_whisper_create(modelPath.toUtf8().constData());
    if (!handle) {
        throw TranscriptionError::engineFailure(lastErrorOrUnknown());
    }
}

QString LocalWhisperTranscriptionEngine::State::transcribe(const QByteArray& wav, std::int64_t chunkIndex,
                                                           double chunkStart)
{
    loadModel();
    std::vector<float> samples = samplesFromWav(wav);
    // Half a second, 8000 samples, gets 8000 zeros appended; 16000 samples or more pass unchanged.
    if (samples.size() < oneSecond) {
        samples.resize(oneSecond, 0.0F);
    }
    char* raw = whisper().local_whisper_transcribe_words(handle, samples.data(), samples.size(), "en", "");
    if (!raw) {
        throw TranscriptionError::engineFailure(lastErrorOrUnknown());
    }
    // The buffer belongs to the library and goes back through its own free function, so the text
    // is copied first. Decoding works on the copy.
    const std::string text(raw);
    whisper().local_whisper_free_string(raw);

    ChunkResult result = decodedResult(text);
    if (!result.words.empty()) {
        // The start is kept in whole milliseconds: 12.5 s becomes 12500. A chunk transcribed again
        // with words replaces its earlier entry.
        SourceChunkWords words{QStringLiteral("chunk-%1").arg(chunkIndex), std::llround(chunkStart * 1000.0),
                               QStringLiteral("word"), std::move(result.words)};
        const std::lock_guard lock(wordsLock);
        wordsByChunk.insert_or_assign(chunkIndex, std::move(words));
    }
    return result.text;
}

LocalWhisperTranscriptionEngine::LocalWhisperTranscriptionEngine(QString modelPath)
    : state_(std::make_shared<State>(std::move(modelPath)))
{
}

LocalWhisperTranscriptionEngine::~LocalWhisperTranscriptionEngine() = default;

QCoro::Task<QString> LocalWhisperTranscriptionEngine::transcribe(QByteArray wavData, std::int64_t chunkIndex,
                                                                 double chunkStart, double)
{
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto work = [weak = std::weak_ptr<State>(state_), wavData = std::move(wavData), chunkIndex, chunkStart] {
        // Holding the state for the length of the run keeps the model alive under the library
        // call. If the engine goes meanwhile, this is the last reference and the model is freed
        // here on the queue.
        const std::shared_ptr<State> state = weak.lock();
        return state ? state->transcribe(wavData, chunkIndex, chunkStart) : QString();
    };
    // Members are used up to this call only; what follows the wait touches nothing but the
    // coroutine's own locals.
    QCoro::Task<QString> queued = whisperQueue_.run(std::move(work));
    co_return co_await std::move(queued);
}

QCoro::Task<QString> LocalWhisperTranscriptionEngine::transcribe(QByteArray wavData, std::int64_t chunkIndex,
                                                                 double chunkStart, double chunkEnd,
                                                                 ChunkSourceContext)
{
    return transcribe(std::move(wavData), chunkIndex, chunkStart, chunkEnd);
}

std::vector<SourceChunkWords> LocalWhisperTranscriptionEngine::collectedWords() const
{
    const std::lock_guard lock(state_->wordsLock);
    std::vector<SourceChunkWords> words;
    for (const auto& [index, chunk] : state_->wordsByChunk) {
        words.push_back(chunk);
    }
    return words;
}

std::vector<float> LocalWhisperTranscriptionEngine::samplesFromWav(const QByteArray& wav)
{
    // 44 bytes are the usual header: 12 for RIFF and WAVE, 24 for the format chunk, 8 for the data
    // chunk's name and size. At that length there is no sample to read.
    if (wav.size() <= 44) {
        throw TranscriptionError::engineFailure(QStringLiteral("WAV data too short"));
    }
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        throw TranscriptionError::engineFailure(QStringLiteral("Not a valid WAV file"));
    }
    qsizetype at = 12;
    // Each chunk has a four-byte name and a four-byte size before its content. With a 16-byte
    // format chunk at 12, the next is at 12 + 8 + 16 = 36 and its content at 44.
    while (wav.size() - at >= 8) {
        const std::uint32_t size = le32(wav, at + 4);
        if (wav.mid(at, 4) == "data") {
            const qsizetype start = at + 8;
            // The declared size may exceed what is there, so the remaining bytes cap it: 1044
            // bytes with content from 44 give at most 1000 bytes, or 500 samples. An odd last byte
            // is left out.
            const qsizetype length = std::min<qsizetype>(size, wav.size() - start);
            std::vector<float> samples(static_cast<std::size_t>(length / 2));
            for (std::size_t i = 0; i < samples.size(); ++i) {
                std::int16_t sample = 0;
                std::memcpy(&sample, wav.constData() + start + 2 * static_cast<qsizetype>(i), 2);
                // Scales to -1 up to just under 1: -32768 becomes -1.0 and 16384 becomes 0.5.
                samples[i] = static_cast<float>(sample) / 32768.0F;
            }
            return samples;
        }
        at += 8 + static_cast<qsizetype>(size);
    }
    throw TranscriptionError::engineFailure(QStringLiteral("No data chunk found in WAV"));
}

} // namespace keldra
