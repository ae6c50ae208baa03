#pragma once

#include "speech/DictationEngine.h"

#include <QLocale>

#include <memory>
#include <thread>

namespace keldra {

class AudioHardware;
class MicEngine;

// One phrase of dictation recognised on this machine: the microphone at 16 kHz into pocketsphinx,
// the best text so far reported as it changes, the phrase finished after a pause once speech was
// heard (or ended quietly when none came). Recognition runs on a thread of its own.
class SpeechDictationEngine final : public DictationEngine {
public:
    static constexpr std::int64_t tapBufferFrames = 2048;

    explicit SpeechDictationEngine(QLocale locale);
    SpeechDictationEngine(QLocale locale, AudioHardware& hardware);
    ~SpeechDictationEngine() override;

    void start(UpdateHandler onUpdate) override;
    void stop() override;

private:
    struct Recognition;

    const QLocale locale_;
    AudioHardware* hardware_;
    std::unique_ptr<MicEngine> audio_;
    std::shared_ptr<Recognition> task_;
    std::thread worker_;
};

} // namespace keldra
