/*
 * Finds, loads and saves the settings of the outside log service as one JSON object. Loading
 * checks the file's permissions before it reads the contents, and gives back default settings
 * rather than an error when the file can't be used. Saving goes through a temporary file, so a
 * failed save leaves the former settings in place.
 */
#include "logging/LogSettings.h"

#include "core/AppStorageRoots.h"
#include "core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace keldra {

Q_LOGGING_CATEGORY(lcLogSettings, "ai.keldraapp.ios.axiom")

namespace {

constexpr QFileDevice::Permissions othersMayRead = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A value of another type and an empty string both count as missing, so "AXIOM_TOKEN": "" leaves
// isConfigured() false.
std::optional<QString> nonEmptyText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

// The environment variable wins when it is not empty. Otherwise the folder name comes from the
// caches root, whose closing slash must go first, since fileName() of "/x/a.b/" is empty while
// that of "/x/a.b" is "a.b".
QString LogSettings::path()
{
    const QString named = qEnvironmentVariable(pathVariable);
    if (!named.isEmpty())
        return named;
    // The caches root ends in the bundle identifier: the settings sit in a folder of that name.
    const QString identifier = QFileInfo(AppStorageRoots::shared().caches.chopped(1)).fileName();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + identifier
        + QStringLiteral("/log-settings.json");
}

LogSettings LogSettings::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One group or other bit is enough to refuse the file, even write or execute alone: 0600
    // passes, 0640 does not.
    if (file.permissions() & othersMayRead) {
        qCWarning(lcLogSettings).noquote() << "Log settings ignored: others may read" << path;
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    LogSettings settings;
    settings.axiomToken = nonEmptyText(object, "AXIOM_TOKEN");
    settings.axiomDataset = nonEmptyText(object, "AXIOM_DATASET");
    settings.axiomOrgId = nonEmptyText(object, "AXIOM_ORG_ID");
    // Without a usable host the default from the declaration stays.
    if (const auto host = nonEmptyText(object, "AXIOM_HOST"))
        settings.host = *host;
    return settings;
}

bool LogSettings::write(const QString& path) const
{
    QJsonObject object;
    // Unset values leave their key out; the host is a plain string and is always written.
    const auto put = [&object](const char* key, const std::optional<QString>& value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("AXIOM_TOKEN", axiomToken);
    put("AXIOM_DATASET", axiomDataset);
    put("AXIOM_ORG_ID", axiomOrgId);
    put("AXIOM_HOST", host);
    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!PrivateFiles::open(file, QIODevice::WriteOnly))
        return false;
    // A failed write needs no check here: QSaveFile remembers it, and commit() then returns false.
    file.write(QJsonDocument(object).toJson());
    return file.commit();
}

} // namespace keldra
