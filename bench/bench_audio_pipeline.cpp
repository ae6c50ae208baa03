// Audio pipeline figures. encode_ratio: the time to encode a finished 60 s recording (16 kHz mono,
// 16-bit, a tone under noise so the encoder has work) to .m4a, over the audio's length; the median
// of a few rounds, each on a fresh copy of the WAV.

#include "BenchStats.h"

#include "audio/AudioEncoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int sampleRate = 16000;
constexpr int seconds = 60;
constexpr int rounds = 5;

void appendLE(QByteArray& bytes, auto value)
{
    const auto little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

QByteArray recordingWav()
{
    QRandomGenerator noise(7);
    QByteArray data;
    for (int i = 0; i < sampleRate * seconds; ++i) {
        const double tone = 0.3 * std::sin(2 * std::numbers::pi * (200 + i % 4000 / 10) * i / sampleRate);
        const double value = tone + 0.05 * (noise.generateDouble() - 0.5);
        appendLE(data, static_cast<qint16>(value * 32767));
    }
    QByteArray wav("RIFF");
    appendLE(wav, quint32(36 + data.size()));
    wav += "WAVEfmt ";
    appendLE(wav, quint32(16));
    appendLE(wav, quint16(1));
    appendLE(wav, quint16(1));
    appendLE(wav, quint32(sampleRate));
    appendLE(wav, quint32(sampleRate * 2));
    appendLE(wav, quint16(2));
    appendLE(wav, quint16(16));
    wav += "data";
    appendLE(wav, quint32(data.size()));
    return wav + data;
}

double encodeRatio()
{
    const QByteArray wav = recordingWav();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.wav"));
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
            return -1;
        file.close();
        const auto start = Clock::now();
        keldra::AudioEncoder::encodeM4ABlocking(QUrl::fromLocalFile(path));
        const std::chrono::duration<double> took = Clock::now() - start;
        ratios.push_back(took.count() / seconds);
    }
    return keldra::bench::percentile(ratios, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("encode_ratio: %.4f\n", encodeRatio());
    return 0;
}
