/*
 * Joins a fixed table of models with the hub setting to give complete catalogue entries. The list
 * is built anew on each call, so a changed hub or digest setting shows in the next one. Lookup by
 * id and the stored selection both go through that list, which keeps ids from elsewhere out.
 */
#include "speech/WhisperModel.h"

#include "core/Defaults.h"

#include <map>

namespace keldra {

namespace {

QUrl hubURL(const std::optional<QString>& configured)
{
    QString hub = configured.value_or(QString::fromLatin1(WhisperModel::defaultHub));
    // Resolving replaces whatever follows the last slash: against a base path of /models,
    // ggml-base.bin would become /ggml-base.bin instead of /models/ggml-base.bin.
    if (!hub.endsWith(u'/')) {
        hub += u'/';
    }
    return QUrl(hub);
}

// The configured hub's own digests; none for the public hub, whose digests are built in.
std::map<QString, QString> hubDigests(const std::optional<QString>& configured)
{
    if (!configured) {
        return {};
    }
    return Defaults::shared().stringMap(QString::fromLatin1(WhisperModel::hubDigestsKey)).value_or(std::map<QString, QString>{});
}

} // namespace

std::vector<WhisperModel> WhisperModel::catalog()
{
    struct Entry {
        const char* id;
        const char* displayName;
        const char* subtitle;
        qint64 size;
        const char* sha256;
    };
    static constexpr Entry entries[] = {
        {"ggml-large-v3-turbo", "Large v3 Turbo", "Best quality · ~800 MB", 809000000,
         "1fc70f774d38eb169993ac391eea357ef47c88757ef72ee5943879b7e8e2bc69"},
        {"ggml-small", "Small", "Balanced · ~466 MB", 466000000,
         "1be3a9b2063867b937e64e2ec7483364a79917e157fa98c5d94b5c1fffea987b"},
        {"ggml-base", "Base", "Fast · ~142 MB", 142000000,
         "60ed5bc3dd14eea856493d334349b405782ddcaf0028d4b5df4088345fba2efe"},
    };
    const std::optional<QString> configured = Defaults::shared().string(QString::fromLatin1(hubKey));
    const QUrl hub = hubURL(configured);
    const std::map<QString, QString> digests = hubDigests(configured);
    std::vector<WhisperModel> models;
    for (const Entry& entry : entries) {
        const QString id = QString::fromLatin1(entry.id);
        const QString fileName = id + QStringLiteral(".bin");
        // Digests are keyed by file name with its suffix, "ggml-small.bin" and not "ggml-small". A
        // configured digest wins over the built-in one even when it is empty, and the download
        // check then refuses the file.
        const auto own = digests.find(fileName);
        models.push_back({id, QString::fromUtf8(entry.displayName), QString::fromUtf8(entry.subtitle),
                          hub.resolved(QUrl(fileName)), entry.size,
                          own != digests.end() ? own->second : QString::fromLatin1(entry.sha256)});
    }
    return models;
}

std::optional<WhisperModel> WhisperModel::withId(const QString& id)
{
    // The loop keeps the temporary list alive, so the match can be moved out of it.
    for (WhisperModel& model : catalog()) {
        if (model.id == id) {
            return std::move(model);
        }
    }
    return std::nullopt;
}

WhisperModel WhisperModel::selected()
{
    const std::optional<QString> stored = Defaults::shared().string(QString::fromLatin1(selectionKey));
    if (stored) {
        if (std::optional<WhisperModel> model = withId(*stored)) {
            return *model;
        }
    }
    // Needs at least one entry in the table. An unknown stored id is left in the settings, so it
    // counts again if the catalogue regains it.
    return catalog().front();
}

} // namespace keldra
