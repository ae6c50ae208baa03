#include "NotebookSetupStore.h"

#include "core/AppStorageRoots.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace keldra {

namespace {

std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

std::optional<NotebookSetup> NotebookSetup::fromJSON(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    NotebookSetup setup;
    const std::pair<const char*, QStringList*> fields[] = {
        {"folders", &setup.folders}, {"packages", &setup.packages}, {"hosts", &setup.hosts}, {"tunnels", &setup.tunnels}};
    for (const auto& [key, target] : fields) {
        const auto list = stringList(object.value(QLatin1String(key)));
        if (!list)
            return std::nullopt;
        *target = *list;
    }
    return setup;
}

NotebookSetupStore& NotebookSetupStore::shared()
{
    static NotebookSetupStore store;
    return store;
}

QString NotebookSetupStore::setupFileURL(const QString& userId, const QString& server)
{
    return AppStorageRoots::shared().applicationSupport + QStringLiteral("notebook-setup/")
        + CodebaseServiceScope{userId, server}.identifier() + QStringLiteral(".json");
}

void NotebookSetupStore::load(const QString& userId, const QString& server)
{
    scope = CodebaseServiceScope{userId, server};
    QFile file(setupFileURL(userId, server));
    std::optional<NotebookSetup> read;
    if (file.open(QIODevice::ReadOnly))
        read = NotebookSetup::fromJSON(file.readAll());
    setup = read.value_or(NotebookSetup{});
}

void NotebookSetupStore::clear()
{
    scope.reset();
    setup = NotebookSetup{};
}

} // namespace keldra
