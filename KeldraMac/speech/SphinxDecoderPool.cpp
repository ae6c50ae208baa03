/*
 * Decodes whole recordings with pocketsphinx decoders that are reused between calls, and tells
 * whether the model files and the locale allow recognition. decode() takes an idle decoder or
 * builds one, so concurrent calls each have their own, and puts it back afterwards.
 */
#include "speech/SphinxDecoderPool.h"

#include "SphinxDecoder.h"

#include <QFileInfo>

namespace keldra {

SphinxDecoderPool& SphinxDecoderPool::shared()
{
    static SphinxDecoderPool pool;
    return pool;
}

SphinxDecoderPool::~SphinxDecoderPool() = default;

bool SphinxDecoderPool::isAvailable()
{
    const sphinx::SphinxModelSet models = sphinx::SphinxModelSet::debianEnglish();
    return QFileInfo(QString::fromStdString(models.acousticModel)).isDir()
        && QFileInfo(QString::fromStdString(models.languageModel)).isFile()
        && QFileInfo(QString::fromStdString(models.dictionary)).isFile();
}

bool SphinxDecoderPool::recognizes(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    // The C locale counts as English. The disk is looked at only when the language fits.
    return (language == QLocale::English || language == QLocale::C) && isAvailable();
}

std::string SphinxDecoderPool::decode(std::span<const float> samples)
{
    const std::vector<std::int16_t> pcm = sphinx::SphinxDecoder::toSamples(samples);
    std::unique_ptr<sphinx::SphinxDecoder> decoder = take();
    std::string text;
    for (const sphinx::SphinxWord& word : decoder->decode(pcm))
        text += (text.empty() ? "" : " ") + word.text;
    // Returned only after decoding succeeded; if it throws, the decoder is destroyed and not
    // reused.
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(decoder));
    return text;
}

std::unique_ptr<sphinx::SphinxDecoder> SphinxDecoderPool::take()
{
    {
        const std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<sphinx::SphinxDecoder> decoder = std::move(idle_.back());
            idle_.pop_back();
            return decoder;
        }
    }
    // Built outside the lock, so loading a model does not hold up other callers.
    return std::make_unique<sphinx::SphinxDecoder>(sphinx::SphinxModelSet::debianEnglish());
}

} // namespace keldra
