#pragma once

#include "audio/AudioHardware.h"
#include "platform/PulseRecordStream.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace keldra {

class PulseConnection;

// The microphone's engine on PulseAudio: one float record stream on the bound source, kept on it
// (the server would otherwise move it silently to another microphone). Taps run on the stream's
// worker thread. Called on the main thread.
class PulseMicEngine : public MicEngine {
public:
    // The server's name of a device (its UID); none when the device does not exist.
    using SourceNames = std::function<std::optional<QString>(AudioDeviceID)>;

    explicit PulseMicEngine(SourceNames sourceNames);
    ~PulseMicEngine() override;

    void setInputDevice(AudioDeviceID device) override;
    std::optional<InputFormat> inputFormat() override;
    std::optional<InputFormat> outputFormat() override;
    void installTap(std::int64_t bufferFrames, InputFormat format, TapBlock block) override;
    void removeTap() override;
    void start() override;
    void pause() override;
    void stop() override;
    bool isRunning() const override;
    void setOnConfigurationChange(std::function<void()> onChange) override;

private:
    PulseConnection& connection();
    QString sourceName() const;
    void deliver(const PulseRecordStream::Buffer& buffer);
    void configurationChanged();

    SourceNames sourceNames_;
    std::unique_ptr<PulseConnection> connection_;
    std::optional<QString> boundSource_;
    std::int64_t tapFrames_ = 0;
    std::optional<InputFormat> tapFormat_;
    std::mutex tapLock_; // held by each tap call, so removeTap() waits for a running one
    TapBlock tap_;
    PulseRecordStream::Counters counters_;
    std::unique_ptr<PulseRecordStream> stream_;
    std::function<void()> onConfigurationChange_;
    // Queued main-thread calls check it, so none runs once the engine is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace keldra
