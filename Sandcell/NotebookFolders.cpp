/*
 * Maps a notebook id to its folders under one root, and reads and writes the small JSON record
 * kept in the notebook's env folder. Notebook paths are built through folder(), which throws for
 * an id that is not one plain path component, so the subfolder methods inherit that check. Reading
 * is lenient where path building is strict: a bad id, a file that can't be opened or a malformed
 * record gives nullopt.
 */
#include "sandcell/NotebookFolders.h"

#include "sandcell/FileError.h"
#include "sandcell/JSONValue.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cmath>

namespace sandcell {

namespace {

// The record is small; anything larger is not one.
constexpr qint64 maxEnvironmentBytes = 64 * 1024;

} // namespace

NotebookFolders::NotebookFolders(QString root) : root(std::move(root))
{
    // folder() appends the id directly to root, so the slash must be there: "/data" and "n1" would
    // otherwise give "/datan1/".
    if (!this->root.endsWith(u'/'))
        this->root += u'/';
}

NotebookFolders NotebookFolders::defaultFolders()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return NotebookFolders(QDir::cleanPath(base) + QStringLiteral("/Keldra/Notebooks/"));
}

bool NotebookFolders::isValidId(const QString& notebookId)
{
    if (notebookId.isEmpty() || notebookId.size() > 64)
        return false;
    for (const QChar c : notebookId) {
        const char16_t u = c.unicode();
        // Neither "." nor "/" passes, so an id such as "../x" cannot leave the root. The ranges
        // are ASCII only, which refuses accented letters too.
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_'))
            return false;
    }
    return true;
}

QString NotebookFolders::folder(const QString& notebookId) const
{
    if (!isValidId(notebookId))
        throw FileError(FileError::Code::invalidFileName, QString());
    return root + notebookId + u'/';
}

QString NotebookFolders::environment(const QString& notebookId) const
{
    return folder(notebookId) + QStringLiteral("env/");
}

QString NotebookFolders::work(const QString& notebookId) const
{
    return folder(notebookId) + QStringLiteral("work/");
}

QString NotebookFolders::out(const QString& notebookId) const
{
    return folder(notebookId) + QStringLiteral("out/");
}

std::optional<NotebookFolders::Environment> NotebookFolders::readEnvironment(const QString& notebookId) const
{
    // Checked first because environment() throws for a bad id, while this method answers nullopt.
    if (!isValidId(notebookId))
        return std::nullopt;
    QFile file(environment(notebookId) + QStringLiteral("environment.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than the limit lets decode() tell an oversized file from one of
    // exactly 65536 bytes without loading the rest.
    return Environment::decode(file.read(maxEnvironmentBytes + 1));
}

std::optional<NotebookFolders::Environment> NotebookFolders::Environment::decode(const QByteArray& json)
{
    if (json.size() > maxEnvironmentBytes)
        return std::nullopt;
    JSONValue value;
    try {
        value = JSONValue::parse(json);
    } catch (const JSONValue::ParseError&) {
        return std::nullopt;
    }
    const JSONValue* version = value[QStringLiteral("runtimeVersion")];
    const JSONValue* created = value[QStringLiteral("createdAt")];
    const JSONValue* quota = value[QStringLiteral("quotaBytes")];
    if (!version || !version->string() || !created || !created->number() || !quota || !quota->number())
        return std::nullopt;
    const double bytes = *quota->number();
    // The bound is 2^64, the first double too large for quint64, where the cast below would be
    // undefined. NaN is refused by the trunc comparison, as it is unequal to itself.
    if (bytes < 0 || bytes >= 18446744073709551616.0 || std::trunc(bytes) != bytes || !std::isfinite(*created->number()))
        return std::nullopt;
    return Environment{*version->string(), *created->number(), static_cast<quint64>(bytes)};
}

QByteArray NotebookFolders::Environment::encoded() const
{
    return JSONValue(JSONValue::Object{{"runtimeVersion", runtimeVersion},
                                       {"createdAt", createdAt},
                                       {"quotaBytes", static_cast<double>(quotaBytes)}})
        .encoded();
}

} // namespace sandcell
