// On-device speech figures, on espeak-ng speech made at build time (16 kHz mono 16-bit).
// rtf: decoding the whole recording through the speech library's C interface, over its length;
// the median of a few runs on one loaded engine.
// chunk_path_ratio: the recording cut into 3 s chunks and transcribed one after another through
// the local engine client (its queue, WAV reading, word keeping), over the same chunks decoded
// straight through the C interface, the two taking turns chunk by chunk (and at going first) so
// that other work on the machine weighs on both, on one processor: the client decodes on its worker
// thread, and on a processor of its own the figure would weigh two processors' loads against each
// other; the median of a few rounds, the model loaded beforehand.
// queue_drain_ratio: one chunk handed five times to the client at once, the time until the last
// returns, over five times the median time of that chunk alone.

#include "BenchStats.h"
#include "BenchTask.h"

#include "speech/LocalWhisperTranscriptionEngine.h"

#include <keldra_whisper.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <sched.h>

namespace {

using keldra::LocalWhisperTranscriptionEngine;

constexpr int rounds = 5;

QByteArray wavOf(const QByteArray& pcm)
{
    auto le32 = [](std::uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const QByteArray body = QByteArray("WAVEfmt ") + le32(16) + QByteArray::fromHex("01000100803e0000007d000002001000") +
                            "data" + le32(std::uint32_t(pcm.size())) + pcm;
    return QByteArray("RIFF") + le32(std::uint32_t(body.size())) + body;
}

std::vector<QByteArray> chunksOf(const QByteArray& wav, double seconds)
{
    const QByteArray pcm = wav.mid(44);
    const auto bytes = qsizetype(seconds * 32000);
    std::vector<QByteArray> chunks;
    for (qsizetype at = 0; at < pcm.size(); at += bytes) {
        chunks.push_back(wavOf(pcm.mid(at, bytes)));
    }
    return chunks;
}

double decodeSeconds(LocalWhisperEngine* engine, const QByteArray& wav)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<float> samples = LocalWhisperTranscriptionEngine::samplesFromWav(wav);
    samples.resize(std::max<std::size_t>(samples.size(), 16000), 0.0F);
    local_whisper_free_string(local_whisper_transcribe_words(engine, samples.data(), samples.size(), "en", ""));
    return double(timer.nsecsElapsed()) / 1e9;
}

double clientSeconds(LocalWhisperTranscriptionEngine& client, const QByteArray& chunk, std::int64_t index)
{
    QElapsedTimer timer;
    timer.start();
    keldra::bench::runLoop(client.transcribe(chunk, index, 3.0 * double(index), 3.0 * double(index + 1)));
    return double(timer.nsecsElapsed()) / 1e9;
}

double drainSeconds(LocalWhisperTranscriptionEngine& client, const std::vector<QByteArray>& chunks)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<QString>> running;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        running.push_back(client.transcribe(chunks[i], std::int64_t(i), 0.0, 3.0));
    }
    for (QCoro::Task<QString>& task : running) {
        keldra::bench::runLoop(std::move(task));
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Keeps this thread, and the threads it starts from here on, on the processor it runs on.
void stayOnThisProcessor()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

} // namespace

int main(int argc, char** argv)
{
    stayOnThisProcessor();
    QCoreApplication app(argc, argv);
    QFile fixture(QStringLiteral(KELDRA_SPEECH_FIXTURE));
    QTemporaryDir dir;
    const QString modelPath = dir.filePath(QStringLiteral("ggml-base.bin"));
    QFile model(modelPath);
    if (!fixture.open(QIODevice::ReadOnly) || !model.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "bench_speech: no speech fixture or model folder\n");
        return 1;
    }
    model.write("# pocketsphinx: Debian's US English set\n");
    model.close();
    const QByteArray wav = fixture.readAll();
    const double audioSeconds = double(wav.size() - 44) / 32000.0;
    const std::vector<QByteArray> chunks = chunksOf(wav, 3.0);

    LocalWhisperEngine* engine = local_whisper_create(modelPath.toUtf8().constData());
    LocalWhisperTranscriptionEngine client(modelPath);
    if (!engine || keldra::bench::runLoop(client.transcribe(chunks[0], 0, 0.0, 3.0)).isEmpty()) {
        std::fprintf(stderr, "bench_speech: the engine did not load or heard nothing\n");
        return 1;
    }

    std::vector<double> rtfs;
    std::vector<double> pathRatios;
    std::vector<double> clientRounds;
    std::vector<double> straightRounds;
    for (int round = 0; round < rounds; ++round) {
        rtfs.push_back(decodeSeconds(engine, wav) / audioSeconds);
        double straight = 0;
        double throughClient = 0;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const bool straightFirst = (i + std::size_t(round)) % 2 == 0;
            if (straightFirst) {
                straight += decodeSeconds(engine, chunks[i]);
            }
            throughClient += clientSeconds(client, chunks[i], std::int64_t(i));
            if (!straightFirst) {
                straight += decodeSeconds(engine, chunks[i]);
            }
        }
        pathRatios.push_back(throughClient / straight);
        clientRounds.push_back(throughClient);
        straightRounds.push_back(straight);
    }

    // One chunk five times, so that the queue's cost is not mixed with the chunks' own.
    const std::vector<QByteArray> five(5, chunks[0]);
    std::vector<double> singles;
    for (const QByteArray& chunk : five) {
        singles.push_back(clientSeconds(client, chunk, 0));
    }
    std::vector<double> drainRatios;
    std::vector<double> drains;
    for (int round = 0; round < rounds; ++round) {
        drains.push_back(drainSeconds(client, five));
        drainRatios.push_back(drains.back() / (5.0 * keldra::bench::percentile(singles, 0.5)));
    }
    local_whisper_free(engine);

    std::printf("rtf: %.3f\n", keldra::bench::percentile(rtfs, 0.5));
    std::printf("chunks_through_client_s: %.3f\n", keldra::bench::percentile(clientRounds, 0.5));
    std::printf("chunks_decoded_straight_s: %.3f\n", keldra::bench::percentile(straightRounds, 0.5));
    std::printf("chunk_path_ratio: %.3f\n", keldra::bench::percentile(pathRatios, 0.5));
    std::printf("queue_drain_5_s: %.3f\n", keldra::bench::percentile(drains, 0.5));
    std::printf("single_chunk_s: %.3f\n", keldra::bench::percentile(singles, 0.5));
    std::printf("queue_drain_ratio: %.3f\n", keldra::bench::percentile(drainRatios, 0.5));
    return 0;
}
