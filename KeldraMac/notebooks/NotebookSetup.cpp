/*
 * Holds the editing rules of a sandbox setup and its conversion to and from JSON. The add
 * operations clean the entry, check it, compare it with what is stored and append last, so one
 * that throws leaves the setup as it was. Decoding is all or nothing: helpers return no value on
 * the first wrong type, and fromJSON() passes that on instead of a partial setup. It checks shape
 * and types, while the entry rules belong to the add operations.
 */
#include "notebooks/NotebookSetup.h"

#include "notebooks/NotebookSetupError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace keldra {

namespace {

using SortedJson = nlohmann::json;

// Only space and tab count as white space inside a requirement: a line break would reach pip's
// requirements as a second line.
const QRegularExpression& setupPackagePattern()
{
    // Anchored, so the whole text must match: a name, optional extras in brackets, then version
    // clauses. "requests[socks]>=2.0,<3" passes; "numpy; x" fails at the semicolon.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[A-Za-z0-9]([A-Za-z0-9._-]*[A-Za-z0-9])?(\\[[A-Za-z0-9._, \\t-]+\\])?[ \\t]*"
        "((==|!=|<=|>=|~=|<|>)[ \\t]*[A-Za-z0-9.*+!_-]+[ \\t]*,?[ \\t]*)*")));
    return pattern;
}

const QRegularExpression& setupHostPattern()
{
    // Each label has 1 to 63 characters (1 + 61 + 1) and neither starts nor ends with a hyphen.
    // "*.example.com" passes, "*" alone does not. Capitals are not matched, so the caller lowers
    // the case first.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "(\\*\\.)?([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\\.)*[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?")));
    return pattern;
}

bool setupPortInRange(qint64 port)
{
    // Ports stay 64-bit up to this check, so 65536 is refused here and not wrapped to 0.
    return port >= 1 && port <= 65535;
}

QString setupNfc(const QString& text)
{
    // Makes an accented letter equal to the same letter followed by a combining accent. It serves
    // comparisons; the stored text keeps its own form.
    return text.normalized(QString::NormalizationForm_C);
}

std::string setupText(const QString& text)
{
    return text.toStdString();
}

QString setupUuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> setupString(const SortedJson& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<qint64> setupInteger(const SortedJson& object, const char* key)
{
    const auto found = object.find(key);
    // A port written as 8080.0 or "8080" is no integer to the parser and is refused.
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

std::optional<QUuid> setupUuid(const SortedJson& object)
{
    const std::optional<QString> text = setupString(object, "id");
    // QUuid also reads the form in braces; the length admits only the 36 characters that toJSON()
    // writes.
    if (!text || text->size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*text);
    // QUuid reports unreadable text as a null id, so a null id is refused as well.
    if (id.isNull())
        return std::nullopt;
    return id;
}

std::optional<NotebookSetup::Folder> setupFolderFrom(const SortedJson& object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto id = setupUuid(object);
    const auto name = setupString(object, "name");
    const auto path = setupString(object, "path");
    if (!id || !name || !path)
        return std::nullopt;
    NotebookSetup::Folder folder{*id, *name, *path, std::nullopt};
    // A missing bookmark is fine, but one that is null, not a string or not valid base64 refuses
    // the folder, and with it the whole setup.
    if (object.contains("bookmark")) {
        const auto encoded = setupString(object, "bookmark");
        if (!encoded)
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(encoded->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        folder.bookmark = *decoded;
    }
    return folder;
}

std::optional<NotebookSetup::Tunnel> setupTunnelFrom(const SortedJson& object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto id = setupUuid(object);
    const auto name = setupString(object, "name");
    const auto host = setupString(object, "host");
    const auto port = setupInteger(object, "port");
    const auto localPort = setupInteger(object, "localPort");
    if (!id || !name || !host || !port || !localPort)
        return std::nullopt;
    return NotebookSetup::Tunnel{*id, *name, *host, *port, *localPort};
}

std::optional<QStringList> setupStringsFrom(const SortedJson& list)
{
    QStringList texts;
    for (const SortedJson& item : list) {
        if (!item.is_string())
            return std::nullopt;
        texts.append(QString::fromStdString(item.get<std::string>()));
    }
    return texts;
}

// The decoder must return an optional. An empty list gives an empty result, which is distinct from
// the missing one that marks a failure.
template <class T, class Decode>
std::optional<QList<T>> setupRecordsFrom(const SortedJson& list, Decode decode)
{
    QList<T> records;
    for (const SortedJson& item : list) {
        auto record = decode(item);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

SortedJson setupFolderJSON(const NotebookSetup::Folder& folder)
{
    SortedJson object{{"id", setupText(setupUuidText(folder.id))},
                      {"name", setupText(folder.name)},
                      {"path", setupText(folder.path)}};
    // The key is left out when there is no bookmark, because setupFolderFrom() would refuse a
    // null.
    if (folder.bookmark)
        object["bookmark"] = folder.bookmark->toBase64().toStdString();
    return object;
}

SortedJson setupTunnelJSON(const NotebookSetup::Tunnel& tunnel)
{
    return SortedJson{{"host", setupText(tunnel.host)}, {"id", setupText(setupUuidText(tunnel.id))},
                      {"localPort", tunnel.localPort}, {"name", setupText(tunnel.name)},
                      {"port", tunnel.port}};
}

SortedJson setupStringsJSON(const QStringList& texts)
{
    // Starting from an array makes an empty list come out as [] and not as null, which fromJSON()
    // refuses.
    SortedJson list = SortedJson::array();
    for (const QString& text : texts)
        list.push_back(setupText(text));
    return list;
}

bool setupIsLetterOrNumber(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar);
}

} // namespace

std::optional<NotebookSetup> NotebookSetup::fromJSON(const QByteArray& text)
{
    // With exceptions off, malformed text yields a discarded value, which fails the object test
    // below.
    const SortedJson document = SortedJson::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    // The contains() test has to come first: reading a missing key of a const object with [] is
    // undefined in nlohmann::json. Other keys are ignored, so they are gone when the setup is
    // written again.
    for (const char* key : {"folders", "packages", "hosts", "tunnels"}) {
        if (!document.contains(key) || !document[key].is_array())
            return std::nullopt;
    }
    auto folders = setupRecordsFrom<Folder>(document["folders"], setupFolderFrom);
    auto packages = setupStringsFrom(document["packages"]);
    auto hosts = setupStringsFrom(document["hosts"]);
    auto tunnels = setupRecordsFrom<Tunnel>(document["tunnels"], setupTunnelFrom);
    if (!folders || !packages || !hosts || !tunnels)
        return std::nullopt;
    return NotebookSetup{std::move(*folders), std::move(*packages), std::move(*hosts), std::move(*tunnels)};
}

QByteArray NotebookSetup::toJSON() const
{
    SortedJson folderList = SortedJson::array();
    for (const Folder& folder : folders)
        folderList.push_back(setupFolderJSON(folder));
    SortedJson tunnelList = SortedJson::array();
    for (const Tunnel& tunnel : tunnels)
        tunnelList.push_back(setupTunnelJSON(tunnel));
    // The object type sorts its keys itself, so the order written here does not affect the text.
    const SortedJson document{{"folders", folderList}, {"hosts", setupStringsJSON(hosts)},
                              {"packages", setupStringsJSON(packages)}, {"tunnels", tunnelList}};
    // "/" appears in the compact form only inside strings.
    return QByteArray::fromStdString(document.dump()).replace("/", "\\/");
}

// Takes the leading run of letters, digits, "-", "_" and ".", lowers it and turns each run of
// separators into one hyphen: "Scikit_Learn[all]>=1.0" gives "scikit-learn". Leading white space
// would give an empty key, so addPackage() trims first.
QString NotebookSetup::packageKey(const QString& requirement)
{
    QString name;
    for (const char32_t scalar : setupNfc(requirement).toUcs4()) {
        if (!setupIsLetterOrNumber(scalar) && scalar != U'-' && scalar != U'_' && scalar != U'.')
            break;
        name += QString::fromUcs4(&scalar, 1);
    }
    static const QRegularExpression separators(QStringLiteral("[-_.]+"));
    return name.toLower().replace(separators, QStringLiteral("-"));
}

void NotebookSetup::addPackage(const QString& entered)
{
    const QString trimmed = entered.trimmed();
    if (!setupPackagePattern().match(trimmed).hasMatch())
        throw NotebookSetupError::invalidPackage(entered);
    const QString key = packageKey(trimmed);
    // The version plays no part: with "numpy" stored, entering "NumPy==2.0" changes nothing, and
    // the first entry stays.
    if (std::any_of(packages.begin(), packages.end(), [&](const QString& p) { return packageKey(p) == key; }))
        return;
    packages.append(trimmed);
}

QString NotebookSetup::normalizedHost(const QString& entered)
{
    const QString host = entered.trimmed().toLower();
    if (!setupHostPattern().match(host).hasMatch())
        throw NotebookSetupError::invalidHost(entered);
    return host;
}

void NotebookSetup::addHost(const QString& entered)
{
    const QString host = normalizedHost(entered);
    // An exact comparison is enough for hosts added here, as they were stored in normalized form.
    if (!hosts.contains(host))
        hosts.append(host);
}

NotebookSetup::Tunnel NotebookSetup::addTunnel(const QString& name, const QString& host, qint64 port, qint64 localPort)
{
    const QString normalized = normalizedHost(host);
    // A wildcard is valid in the host list and passes normalizedHost(), but a tunnel needs one
    // definite host.
    if (normalized.startsWith(QStringLiteral("*.")))
        throw NotebookSetupError::invalidHost(host);
    if (!setupPortInRange(port))
        throw NotebookSetupError::invalidPort(port);
    if (!setupPortInRange(localPort))
        throw NotebookSetupError::invalidPort(localPort);
    // Only the local port must be unique. Two tunnels may lead to the same host and port through
    // local ports 5432 and 5433.
    if (std::any_of(tunnels.begin(), tunnels.end(), [&](const Tunnel& t) { return t.localPort == localPort; }))
        throw NotebookSetupError::localPortTaken(localPort);
    const QString label = name.trimmed();
    Tunnel tunnel{QUuid::createUuid(), label.isEmpty() ? normalized : label, normalized, port, localPort};
    tunnels.append(tunnel);
    return tunnel;
}

QString NotebookSetup::folderPath(const QString& picked)
{
    const QFileInfo info(picked);
    // canonicalFilePath() is empty for a path that does not exist, so such a path is only made
    // absolute and tidied: "/a/../b/" becomes "/b".
    QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    // The length test keeps the root "/" from becoming empty.
    if (path.size() >= 2 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString NotebookSetup::sanitizedFolderName(const QString& text)
{
    QString name;
    for (const char32_t scalar : text.toUcs4()) {
        // The ASCII bound is needed because isLetterOrNumber() also accepts letters such as "é".
        // Replaced characters in a row share one underscore, so "My  Data (v2)" becomes
        // "My_Data_v2_" here and loses its last underscore below.
        const bool keep = scalar <= 0x7F && (QChar::isLetterOrNumber(scalar) || scalar == U'_' || scalar == U'-');
        if (keep)
            name += QChar(static_cast<char16_t>(scalar));
        else if (!name.endsWith(QLatin1Char('_')))
            name += QLatin1Char('_');
    }
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto trimmable = [&](qsizetype i) { return name[i] == QLatin1Char('_') || name[i] == QLatin1Char('-'); };
    while (start < end && trimmable(start))
        ++start;
    while (end > start && trimmable(end - 1))
        --end;
    // Text with nothing usable, such as "***" or an empty string, still needs a name.
    if (start == end)
        return QStringLiteral("folder");
    return name.mid(start, std::min<qsizetype>(end - start, 64));
}

QString NotebookSetup::uniqueFolderName(const QString& base, const std::optional<QUuid>& excluding) const
{
    std::set<QString> taken;
    for (const Folder& folder : folders) {
        // An empty optional equals no id, so without an exclusion all names count as taken.
        if (folder.id != excluding)
            taken.insert(folder.name.toLower());
    }
    if (!taken.contains(base.toLower()))
        return base;
    // Numbering starts at 2 and ignores case: with "data" and "Data-2" taken, "data" becomes
    // "data-3".
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

NotebookSetup::Folder NotebookSetup::addFolder(const QString& pickedPath)
{
    const QString path = folderPath(pickedPath);
    // Compares resolved paths, so picking a link to a stored folder returns that folder.
    const auto stored = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == path; });
    if (stored != folders.end())
        return *stored;
    // The name comes from the path as picked, so a link gives its own name and not its target's.
    // Trailing slashes go first because fileName() is empty after one.
    QString picked = pickedPath;
    while (picked.size() > 1 && picked.endsWith(QLatin1Char('/')))
        picked.chop(1);
    const QString base = sanitizedFolderName(QFileInfo(picked).fileName());
    Folder folder{QUuid::createUuid(), uniqueFolderName(base, std::nullopt), path, std::nullopt};
    folders.append(folder);
    return folder;
}

bool NotebookSetup::renameFolder(const QUuid& id, const QString& text)
{
    const auto folder = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) { return f.id == id; });
    if (folder == folders.end())
        return false;
    // Leaving out the folder itself lets "data" be renamed to "Data" without turning into
    // "Data-2".
    folder->name = uniqueFolderName(sanitizedFolderName(text), id);
    return true;
}

void NotebookSetup::removePackage(const QString& package)
{
    // Matches the whole requirement, not its package key: removing "numpy" leaves "numpy>=2" in
    // place.
    const QString wanted = setupNfc(package);
    packages.removeIf([&](const QString& p) { return setupNfc(p) == wanted; });
}

void NotebookSetup::removeHost(const QString& host)
{
    const QString wanted = setupNfc(host);
    hosts.removeIf([&](const QString& h) { return setupNfc(h) == wanted; });
}

void NotebookSetup::removeFolder(const QUuid& id)
{
    folders.removeIf([&](const Folder& f) { return f.id == id; });
}

void NotebookSetup::removeTunnel(const QUuid& id)
{
    // Removal also frees the local port for addTunnel().
    tunnels.removeIf([&](const Tunnel& t) { return t.id == id; });
}

std::optional<QString> NotebookSetup::resolvedURL(const Folder& folder)
{
    // No file bookmarks here: a folder that moved is not found again.
    if (QFileInfo(folder.path).isDir())
        return folder.path;
    // A path that is now a plain file ends here too, just like a missing one.
    return std::nullopt;
}

} // namespace keldra
