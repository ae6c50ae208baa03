#include "speech/WhisperModel.h"

#include "core/Defaults.h"

namespace keldra {

namespace {

QUrl hubURL()
{
    QString hub = Defaults::shared().string(QString::fromLatin1(WhisperModel::hubKey))
                      .value_or(QString::fromLatin1(WhisperModel::defaultHub));
    if (!hub.endsWith(u'/')) {
        hub += u'/';
    }
    return QUrl(hub);
}

} // namespace

std::vector<WhisperModel> WhisperModel::catalog()
{
    struct Entry {
        const char* id;
        const char* displayName;
        const char* subtitle;
        qint64 size;
    };
    static constexpr Entry entries[] = {
        {"ggml-large-v3-turbo", "Large v3 Turbo", "Best quality · ~800 MB", 809000000},
        {"ggml-small", "Small", "Balanced · ~466 MB", 466000000},
        {"ggml-base", "Base", "Fast · ~142 MB", 142000000},
    };
    const QUrl hub = hubURL();
    std::vector<WhisperModel> models;
    for (const Entry& entry : entries) {
        const QString id = QString::fromLatin1(entry.id);
        models.push_back({id, QString::fromUtf8(entry.displayName), QString::fromUtf8(entry.subtitle),
                          hub.resolved(QUrl(id + QStringLiteral(".bin"))), entry.size});
    }
    return models;
}

std::optional<WhisperModel> WhisperModel::withId(const QString& id)
{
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
    return catalog().front();
}

} // namespace keldra
