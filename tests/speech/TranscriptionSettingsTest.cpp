/*
 * Checks how the stored engine and cloud model texts turn into enum values, and what the errors
 * say to the user. The readers take no argument and look into the shared Defaults, so each case
 * stores its value, reads, and removes the key before the next one starts. Whatever is not an
 * exact raw value ends at the default: cloud for the engine, whisper for the model.
 */
#include "core/Defaults.h"
#include "speech/TranscriptionEngine.h"

#include <gtest/gtest.h>

#include <optional>

using namespace keldra;

namespace {

// Written out here and not taken from the settings code, so a renamed key, which would lose the
// users' stored choices, fails these tests.
const QString engineKey = QStringLiteral("keldra_transcription_engine");
const QString modelKey = QStringLiteral("keldra_cloud_transcription_model");

// Stores a text under the key (or removes the key) for one case, and removes it again afterwards.
class StoredSetting {
public:
    // A missing value removes the key, so that case holds even if something had stored a text
    // before.
    StoredSetting(QString key, const std::optional<QString>& value) : key_(std::move(key))
    {
        if (value)
            Defaults::shared().setString(key_, *value);
        else
            Defaults::shared().remove(key_);
    }
    // Removes the key and does not bring back an earlier value, so two of these on one key must
    // not overlap.
    ~StoredSetting() { Defaults::shared().remove(key_); }

private:
    QString key_;
};

} // namespace

TEST(TranscriptionSettingsTest, EngineTypeReadsOnlyExactRawValues)
{
    // The near misses differ from a raw value in letter case, a leading space or a missing part,
    // which shows that the text is neither folded, trimmed nor matched in part.
    const struct {
        std::optional<QString> stored;
        TranscriptionEngineType expected;
    } cases[] = {
        {std::nullopt, TranscriptionEngineType::cloud},
        {QStringLiteral("cloud"), TranscriptionEngineType::cloud},
        {QStringLiteral("apple_speech"), TranscriptionEngineType::appleSpeech},
        {QStringLiteral("local_whisper"), TranscriptionEngineType::localWhisper},
        {QStringLiteral("LOCAL_WHISPER"), TranscriptionEngineType::cloud},
        {QStringLiteral("Local_Whisper"), TranscriptionEngineType::cloud},
        {QStringLiteral(" local_whisper"), TranscriptionEngineType::cloud},
        {QString(), TranscriptionEngineType::cloud},
        {QStringLiteral("whisper"), TranscriptionEngineType::cloud},
    };
    for (const auto& c : cases) {
        // Has to be a named variable: a temporary would remove the key again before the next line
        // reads it.
        const StoredSetting setting(engineKey, c.stored);
        EXPECT_EQ(transcription_settings::currentEngineType(), c.expected) << c.stored.value_or("<missing>").toStdString();
    }
}

TEST(TranscriptionSettingsTest, CloudModelFallsBackToWhisper)
{
    // "chirp3" is the name of the enum value but not its raw value, "chirp_3", so it falls back.
    // The turbo text begins with the whole text of whisper-large-v3, so matching by prefix would
    // pick the wrong model.
    const struct {
        std::optional<QString> stored;
        CloudTranscriptionModel expected;
    } cases[] = {
        {std::nullopt, CloudTranscriptionModel::whisper},
        {QStringLiteral("chirp_3"), CloudTranscriptionModel::chirp3},
        {QStringLiteral("whisper-large-v3"), CloudTranscriptionModel::whisper},
        {QStringLiteral("whisper-large-v3-turbo"), CloudTranscriptionModel::whisperTurbo},
        {QStringLiteral("whisper"), CloudTranscriptionModel::whisper},
        {QStringLiteral("CHIRP_3"), CloudTranscriptionModel::whisper},
        {QStringLiteral("chirp3"), CloudTranscriptionModel::whisper},
        {QString(), CloudTranscriptionModel::whisper},
    };
    for (const auto& c : cases) {
        const StoredSetting setting(modelKey, c.stored);
        EXPECT_EQ(transcription_settings::currentCloudModel(), c.expected) << c.stored.value_or("<missing>").toStdString();
    }
}

TEST(TranscriptionSettingsTest, AValueOfAnotherTypeReadsAsTheDefault)
{
    // StoredSetting only stores texts, so these keys are set and removed by hand. The checks are
    // EXPECT and not ASSERT, so the removal is reached even when one fails.
    Defaults::shared().setBool(engineKey, true);
    Defaults::shared().setDouble(modelKey, 3);
    EXPECT_EQ(transcription_settings::currentEngineType(), TranscriptionEngineType::cloud);
    EXPECT_EQ(transcription_settings::currentCloudModel(), CloudTranscriptionModel::whisper);
    Defaults::shared().remove(engineKey);
    Defaults::shared().remove(modelKey);
}

TEST(TranscriptionSettingsTest, EveryCaseReadsBackFromItsRawValue)
{
    // The values are listed by hand, here and for the models below, so a new one has to be added
    // to be covered.
    for (const auto type :
         {TranscriptionEngineType::cloud, TranscriptionEngineType::appleSpeech, TranscriptionEngineType::localWhisper}) {
        const StoredSetting setting(engineKey, transcription_settings::rawValue(type));
        EXPECT_EQ(transcription_settings::currentEngineType(), type);
    }
    for (const auto model :
         {CloudTranscriptionModel::chirp3, CloudTranscriptionModel::whisper, CloudTranscriptionModel::whisperTurbo}) {
        const StoredSetting setting(modelKey, transcription_settings::rawValue(model));
        EXPECT_EQ(transcription_settings::currentCloudModel(), model);
    }
}

TEST(TranscriptionSettingsTest, ErrorsDescribeThemselves)
{
    // An engine failure carries its own message, put after a fixed beginning even when it is
    // empty. The other cases are made from the case alone and have a fixed sentence.
    const struct {
        TranscriptionError error;
        const char* expected;
    } cases[] = {
        {TranscriptionError::engineFailure(QStringLiteral("WAV data too short")),
         "Transcription engine failed: WAV data too short"},
        {TranscriptionError::engineFailure(QString()), "Transcription engine failed: "},
        {TranscriptionError(TranscriptionError::Case::recognizerUnavailable),
         "Speech recognizer is not available on this device."},
        {TranscriptionError(TranscriptionError::Case::authorizationDenied),
         "Speech recognition permission denied. Please enable it in Settings."},
        {TranscriptionError(TranscriptionError::Case::modelNotDownloaded),
         "Whisper model not downloaded. Please download a model in Settings first."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.userMessage().toStdString(), c.expected);
}
