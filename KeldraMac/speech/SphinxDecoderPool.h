#pragma once

#include <QLocale>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace keldra {

namespace sphinx {
class SphinxDecoder;
}

// pocketsphinx decoders over Debian's US English model, kept for reuse: making one loads the
// language model, most of a second. Each decode has a decoder to itself, so decodes may run on
// several threads at once.
class SphinxDecoderPool {
public:
    static SphinxDecoderPool& shared();

    ~SphinxDecoderPool();

    // Whether the model's files are installed.
    static bool isAvailable();
    // Whether speech of the locale can be decoded: English, or the untranslated "C" locale of a
    // session that sets no language.
    static bool recognizes(const QLocale& locale);

    // The words heard in 16 kHz mono samples (full scale 1), separated by single spaces; empty for
    // silence. Throws std::runtime_error when no decoder can be made or it fails (a failed decoder
    // is not kept).
    std::string decode(std::span<const float> samples);

private:
    std::unique_ptr<sphinx::SphinxDecoder> take();

    std::mutex mutex_;
    std::vector<std::unique_ptr<sphinx::SphinxDecoder>> idle_;
};

} // namespace keldra
