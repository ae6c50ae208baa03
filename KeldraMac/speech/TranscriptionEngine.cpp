/*
 * Ties the two transcription settings to the strings kept in Defaults and words engine failures
 * for the user. The readers compare the stored string with what rawValue gives, so each spelling
 * is written once and serves both directions. A missing or unknown string is no error: it reads as
 * the cloud engine or the whisper model.
 */
#include "speech/TranscriptionEngine.h"

#include "core/Defaults.h"

namespace keldra {

namespace {
const QString engineKey = QStringLiteral("keldra_transcription_engine");
const QString cloudModelKey = QStringLiteral("keldra_cloud_transcription_model");
} // namespace

namespace transcription_settings {

QString rawValue(TranscriptionEngineType type)
{
    switch (type) {
    case TranscriptionEngineType::cloud:
        return QStringLiteral("cloud");
    case TranscriptionEngineType::appleSpeech:
        return QStringLiteral("apple_speech");
    case TranscriptionEngineType::localWhisper:
        return QStringLiteral("local_whisper");
    }
    // Reached only by a value outside the enumerators. As the switch has no default label, a
    // compiler can warn when a new enumerator has no case.
    return QStringLiteral("cloud");
}

QString rawValue(CloudTranscriptionModel model)
{
    switch (model) {
    case CloudTranscriptionModel::chirp3:
        return QStringLiteral("chirp_3");
    case CloudTranscriptionModel::whisper:
        return QStringLiteral("whisper-large-v3");
    case CloudTranscriptionModel::whisperTurbo:
        return QStringLiteral("whisper-large-v3-turbo");
    }
    return QStringLiteral("whisper-large-v3");
}

TranscriptionEngineType currentEngineType()
{
    const std::optional<QString> stored = Defaults::shared().string(engineKey);
    // An empty optional equals no string, so an unset key falls through to cloud. A new engine
    // must join this list too, or its stored choice would read back as cloud.
    for (const auto type :
         {TranscriptionEngineType::cloud, TranscriptionEngineType::appleSpeech, TranscriptionEngineType::localWhisper}) {
        if (stored == rawValue(type))
            return type;
    }
    return TranscriptionEngineType::cloud;
}

CloudTranscriptionModel currentCloudModel()
{
    const std::optional<QString> stored = Defaults::shared().string(cloudModelKey);
    if (stored == rawValue(CloudTranscriptionModel::chirp3))
        return CloudTranscriptionModel::chirp3;
    if (stored == rawValue(CloudTranscriptionModel::whisperTurbo))
        return CloudTranscriptionModel::whisperTurbo;
    // "whisper-large-v3", an unset key and an unknown string all end here, so whisper needs no
    // test of its own.
    return CloudTranscriptionModel::whisper;
}

} // namespace transcription_settings

TranscriptionError::TranscriptionError(Case errorCase, QString message)
    : case_(errorCase), message_(std::move(message))
{
}

QString TranscriptionError::userMessage() const
{
    // Only engineFailure shows message_; the other cases have fixed texts, and a message given
    // with them is reachable through message() alone.
    switch (case_) {
    case Case::engineFailure:
        return QStringLiteral("Transcription engine failed: ") + message_;
    case Case::recognizerUnavailable:
        return QStringLiteral("Speech recognizer is not available on this device.");
    case Case::authorizationDenied:
        return QStringLiteral("Speech recognition permission denied. Please enable it in Settings.");
    case Case::modelNotDownloaded:
        return QStringLiteral("Whisper model not downloaded. Please download a model in Settings first.");
    }
    return {};
}

} // namespace keldra
