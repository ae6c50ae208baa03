#pragma once

#include "audio/LazyConverter.h"

#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace keldra::test {

// A whole 16 kHz mono 16-bit WAV file around the PCM, as the recorder's chunks are.
inline QByteArray recorderWav(const QByteArray& pcm)
{
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    QByteArray wav("RIFF");
    wav += le32(quint32(36 + pcm.size()));
    wav += QByteArray("WAVEfmt \x10\0\0\0\x01\0\x01\0", 16);
    wav += le32(16000) + le32(32000);
    wav += QByteArray("\x02\0\x10\0data", 8);
    wav += le32(quint32(pcm.size()));
    return wav + pcm;
}

// espeak-ng's US English Klatt voice saying the text, resampled to the recorder's format. Made at
// test time: nothing large is kept in the repository.
inline QByteArray spokenWav(const QString& text)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us+klatt"),
                                              QStringLiteral("--stdout"), text});
    EXPECT_TRUE(espeak.waitForFinished(30000));
    const QByteArray out = espeak.readAllStandardOutput();
    if (out.size() <= 44) {
        ADD_FAILURE() << "espeak-ng wrote no audio";
        return {};
    }
    // espeak-ng writes one channel of 16-bit samples after a 44-byte header.
    const quint32 rate = qFromLittleEndian<quint32>(out.constData() + 24);
    const qsizetype count = (out.size() - 44) / 2;
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        samples[std::size_t(i)] = qFromLittleEndian<qint16>(out.constData() + 44 + 2 * i) / 32768.0f;
    MicTapBuffer buffer{samples.data(), count, 1, double(rate), 0};
    LazyConverter converter;
    QByteArray pcm;
    EXPECT_TRUE(converter.convert(buffer, count, pcm));
    return recorderWav(pcm);
}

} // namespace keldra::test
