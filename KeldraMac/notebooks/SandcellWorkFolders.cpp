// SandcellService: the notebook's work folder, files dropped into it and the folder listing.
#include "notebooks/SandcellService.h"

#include "api/catalog/NotebookRunAPIClient.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"
#include "notebooks/NotebookFileListing.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/TrackedSessionsAPI.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace keldra {

namespace {

namespace fs = std::filesystem;

// The work folder itself, or a folder that holds it: copying it would copy into itself.
bool holdsWorkFolder(const QString& source, const QString& workFolder)
{
    // Canonical paths have links and ".." resolved, so a link that leads to the work folder is
    // recognised too. Qt returns an empty string for a path that doesn't exist, and then nothing
    // can be held; a missing source gets its error from the copy itself.
    const QString from = QFileInfo(source).canonicalFilePath();
    const QString work = QFileInfo(workFolder).canonicalFilePath();
    if (from.isEmpty() || work.isEmpty())
        return false;
    // The slash at the end makes the prefix stop at a folder boundary: "/a/wo" doesn't hold
    // "/a/work", while "/a" does. The root path already ends in one.
    return work == from || work.startsWith(from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/'));
}

// Returns the system's error text, or nothing on success. The error_code overload reports file
// system errors without throwing, links are copied as links, and with no overwrite option a file
// already at the destination is an error.
std::optional<QString> copyOne(const QString& source, const QString& destination)
{
    std::error_code error;
    fs::copy(QFile::encodeName(source).toStdString(), QFile::encodeName(destination).toStdString(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    return std::nullopt;
}

// Blocking file work, off the main thread.
SandcellService::WorkCopies copyAll(const NotebookWorkFolder& layout, const QString& workFolder, const QList<QUrl>& urls)
{
    SandcellService::WorkCopies copies;
    for (const QUrl& url : urls) {
        // Anything that isn't a local file is passed over and appears in neither names nor
        // failures.
        if (!url.isLocalFile())
            continue;
        // A dropped folder's path may end in a slash, which would leave fileName() empty;
        // cleanPath removes it.
        const QString source = QDir::cleanPath(url.toLocalFile());
        const QString name = QFileInfo(source).fileName();
        const QString failure = name + QStringLiteral(" couldn't be copied into the notebook: ");
        if (holdsWorkFolder(source, workFolder)) {
            copies.failures.append(failure + QStringLiteral("it is the notebook's work folder or holds it."));
            continue;
        }
        // Asked for one source at a time, once the earlier copies are on disk, so two sources of
        // the same name in one drop are seen one after the other.
        const QString destination = layout.uniqueDestination(name, workFolder);
        // A failure ends only its own item and the loop goes on. The name recorded is the
        // destination's, which is the one to be found in the work folder.
        if (const std::optional<QString> error = copyOne(source, destination))
            copies.failures.append(failure + *error);
        else
            copies.names.append(QFileInfo(destination).fileName());
    }
    return copies;
}

// Delivers the result through the shared pointer, so the task itself returns nothing and
// copyIntoWork can read the copies after its bound await. Both parameters are held by value and
// live as long as the coroutine.
QCoro::Task<void> awaitCopies(QFuture<SandcellService::WorkCopies> copying,
                              std::shared_ptr<SandcellService::WorkCopies> copies)
{
    *copies = co_await copying;
}

} // namespace

void SandcellService::showNotebook(QString notebookId, QString title, std::shared_ptr<APIClient> client)
{
    // Stored before publishing, since publishFolders takes the client from here while the notebook
    // isn't open.
    shown_.insert(notebookId, std::move(client));
    if (!workFolders_.contains(notebookId))
        prepareWorkFolder(notebookId, title);
    publishFolders(notebookId);
}

void SandcellService::publishFolders(const QString& notebookId)
{
    // An open notebook's own client comes first, then the one it was shown with. With neither
    // there is nowhere to send a listing.
    std::shared_ptr<APIClient> client = open_.contains(notebookId) ? open_.value(notebookId).client : shown_.value(notebookId);
    if (!client)
        return;
    std::vector<std::pair<QString, QString>> roots;
    QStringList missing;
    // A folder that can't be resolved is still reported by its mount path, as missing, instead of
    // dropping out of the listing.
    for (const NotebookSetup::Folder& folder : setupStore().setup().folders) {
        const QString mount = QStringLiteral("/data/") + folder.name;
        if (const std::optional<QString> found = NotebookSetupStore::resolvedURL(folder))
            roots.emplace_back(mount, *found);
        else
            missing.append(mount);
    }
    // Until the work folder is known, the listing goes out without "/work".
    if (const auto work = workFolders_.constFind(notebookId); work != workFolders_.constEnd())
        roots.emplace_back(QStringLiteral("/work"), *work);
    ++listingsInFlight_;
    // The task captures copies, because it outlives this call. The failure is not read afterwards,
    // so a listing that couldn't be sent raises no notice here.
    detach(this, [this, notebookId, client, roots, missing](Bound bound) -> QCoro::Task<void> {
        std::exception_ptr failure;
        co_await bound(keepingFailure(sendListing(notebookId, client, roots, missing), failure));
        --listingsInFlight_;
    }, QStringLiteral("SandcellService"));
}

// Parameters are taken by value because the coroutine suspends twice, and references could outlive
// what they point to.
QCoro::Task<void> SandcellService::sendListing(QString notebookId, std::shared_ptr<APIClient> client,
                                               std::vector<std::pair<QString, QString>> roots, QStringList missing)
{
    const QString deviceId = TrackedSessionsAPI::notebookDeviceId(defaults());
    // The scan reads the disk on a pool thread with its own copies; the device id is read
    // beforehand, on the calling thread.
    QFuture<NotebookFileListing> scanning = QtConcurrent::run([deviceId, roots, missing] {
        return NotebookFileListing::scan(deviceId, roots, missing);
    });
    const NotebookFileListing listing = co_await scanning;
    json::Json body;
    to_json(body, listing);
    // The API client is built on the dereferenced pointer; the shared pointer in this coroutine
    // keeps that object alive until the post is done.
    NotebookRunAPIClient api(*client);
    co_await api.postListing(notebookId, std::move(body));
}

void SandcellService::republishShownFolders()
{
    for (const QString& id : shown_.keys())
        publishFolders(id);
}

QCoro::Task<QStringList> SandcellService::copyIntoWork(QString notebookId, QList<QUrl> urls)
{
    const auto work = workFolders_.constFind(notebookId);
    if (work == workFolders_.constEnd())
        co_return QStringList{};
    // Layout and path are copied into locals before the await. The iterator isn't touched after
    // it, since the map may change while the copying runs.
    const NotebookWorkFolder layout = workFolderLayout_.value_or(NotebookWorkFolder::makeDefault());
    const QString workFolder = *work;
    QFuture<WorkCopies> copying = QtConcurrent::run([layout, workFolder, urls] { return copyAll(layout, workFolder, urls); });
    auto copies = std::make_shared<WorkCopies>();
    co_await Bound(this)(awaitCopies(std::move(copying), copies));
    copiedIntoWork(notebookId, *copies);
    co_return copies->names;
}

void SandcellService::copiedIntoWork(const QString& notebookId, const WorkCopies& copies)
{
    for (const QString& failure : copies.failures)
        setNotice(notebookId, failure);
    // When nothing was copied there is neither a success notice nor a new listing.
    if (copies.names.isEmpty())
        return;
    setNotice(notebookId, QStringLiteral("Copied to /work: ") + copies.names.join(QStringLiteral(", ")));
    publishFolders(notebookId);
}

} // namespace keldra
