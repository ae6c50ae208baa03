#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace keldra::test {

// pocketsphinx catches 11 of the 18 words of this synthetic voice; a decoder that fails hears none.
inline constexpr std::size_t minimumRecall = 10;

// The build's espeak-ng speech (16 kHz mono 16-bit WAV) and the words it says that a recogniser
// should catch; small words are left out, they are the ones any recogniser may drop.
inline QByteArray spokenWav()
{
    QFile file(QStringLiteral(KELDRA_SPEECH_FIXTURE));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline const std::vector<std::string>& spokenDistinctiveWords()
{
    static const std::vector<std::string> words = {
        "please", "schedule", "meeting", "marketing", "team", "tuesday", "afternoon", "discuss", "quarterly",
        "budget", "remember", "send", "report", "customers", "before", "friday", "morning", "our"};
    return words;
}

inline std::vector<float> samplesOf(const QByteArray& wav)
{
    std::vector<float> samples(static_cast<std::size_t>((wav.size() - 44) / 2));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, wav.constData() + 44 + 2 * i, 2);
        samples[i] = static_cast<float>(sample) / 32768.0F;
    }
    return samples;
}

// How many of the distinctive words occur in the lower-cased text.
inline std::size_t recalled(const std::string& text)
{
    std::string lower;
    for (const char c : text) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::set<std::string> heard;
    std::string word;
    for (const char c : lower + ' ') {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            heard.insert(std::exchange(word, {}));
        }
    }
    std::size_t count = 0;
    for (const std::string& expected : spokenDistinctiveWords()) {
        count += heard.count(expected);
    }
    return count;
}

// A pocketsphinx model file: Debian's US English set, named by its defaults.
inline QString writeSphinxModel(const QString& folder, const QString& name = QStringLiteral("ggml-base.bin"))
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("# pocketsphinx: Debian's US English acoustic model, language model and dictionary\n");
    return path;
}

} // namespace keldra::test
