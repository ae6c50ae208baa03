#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace keldra {

// A speech model the user may download for on-device transcription.
struct WhisperModel {
    static constexpr char selectionKey[] = "keldra_local_whisper_model";
    // Where the model files are fetched from: a folder address ending in "/".
    static constexpr char hubKey[] = "keldra_model_hub_url";
    // One revision of the public hub, so that its files stay the ones the digests below describe.
    static constexpr char defaultHub[] =
        "https://huggingface.co/ggerganov/whisper.cpp/resolve/5359861c739e955e79d9a303bcbc70fb988958b1/";
    // A configured hub serving files of its own names their digests here: file name to hex SHA-256.
    // Files it does not name must be the public hub's.
    static constexpr char hubDigestsKey[] = "keldra_model_hub_digests";

    QString id; // also the stem of the local file name
    QString displayName;
    QString subtitle;
    QUrl downloadURL;
    qint64 fileSizeBytes = 0;
    // The file's SHA-256 in hex: a download holding anything else is never put in place.
    QString sha256;

    bool operator==(const WhisperModel&) const = default;

    QString fileName() const { return id + QStringLiteral(".bin"); }

    // Best first; the first is the default choice. Addresses (and digests) follow the hub setting.
    static std::vector<WhisperModel> catalog();
    // Only ids of the catalogue are models: a stored id never names a file by itself.
    static std::optional<WhisperModel> withId(const QString& id);
    // The user's choice; the first entry when none is stored or the stored one is unknown.
    static WhisperModel selected();
};

} // namespace keldra
