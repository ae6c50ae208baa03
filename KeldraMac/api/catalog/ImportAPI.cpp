/*
 * Maps each import draft operation to one HTTP request and hands back the client's task for the
 * typed reply. Bodies get their JSON form from the to_json overloads, and importPath builds the
 * address of a single draft. The upload is the exception: it leaves the client aside and passes
 * the authorization that requestUploadURL yields to the free function uploadImportFile. None of
 * the methods is a coroutine, so path and body are put together before the method returns.
 */
#include "api/catalog/ImportAPI.h"

#include "api/APIClient.h"
#include "api/catalog/ImportUpload.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

struct BackgroundImportBody {
    bool notifyWhenReady = false;
};

struct RetryImportBody {
    qint64 attempt = 0;
};

struct PublishImportBody {
    qint64 revision = 0;
};

void to_json(json::Json& j, const BackgroundImportBody& body)
{
    // A braced list holding one key and value pair becomes a JSON object, so true is sent as
    // {"notifyWhenReady":true}.
    j = json::Json{{"notifyWhenReady", body.notifyWhenReady}};
}

void to_json(json::Json& j, const RetryImportBody& body)
{
    j = json::Json{{"attempt", body.attempt}};
}

void to_json(json::Json& j, const PublishImportBody& body)
{
    j = json::Json{{"revision", body.revision}};
}

const QString importsPath = QStringLiteral("/api/private/mobile/imports");

// The id as one path segment, then the suffix.
QString importPath(const QString& id, const char* suffix = "")
{
    // Only the id is encoded; the suffix is appended as written and must bring its own slash. Id
    // "42" with "/retry" gives "/api/private/mobile/imports/42/retry", and with no suffix the path
    // names the draft itself.
    return importsPath + u'/' + APIClient::pathSegment(id) + QLatin1String(suffix);
}

} // namespace

void to_json(json::Json& j, const EmptyImportBody&)
{
    // A default Json is null and would be written as "null", so the empty object is set
    // explicitly.
    j = json::Json::object();
}

QCoro::Task<ImportDraftPage> ImportAPI::listImports() const
{
    return client_.get<ImportDraftPage>(importsPath + QStringLiteral("?limit=100"));
}

QCoro::Task<CreateImportResponse> ImportAPI::createImport(CreateImportRequest request) const
{
    return client_.post<CreateImportResponse>(importsPath, std::move(request));
}

QCoro::Task<ImportUploadAuthorization> ImportAPI::requestUploadURL(QString id) const
{
    return client_.post<ImportUploadAuthorization>(importPath(id, "/upload-url"), EmptyImportBody{});
}

QCoro::Task<void> ImportAPI::uploadImportFile(QString stagedPath, ImportUploadAuthorization authorization) const
{
    // The namespace is needed: inside the class the plain name finds this method, not the free
    // function.
    return keldra::uploadImportFile(std::move(stagedPath), std::move(authorization));
}

QCoro::Task<ImportDraft> ImportAPI::completeImport(QString id) const
{
    return client_.post<ImportDraft>(importPath(id, "/complete"), EmptyImportBody{});
}

QCoro::Task<ImportDraftDetail> ImportAPI::importDetail(QString id) const
{
    return client_.get<ImportDraftDetail>(importPath(id));
}

QCoro::Task<ImportDraft> ImportAPI::updateImport(QString id, UpdateImportRequest request) const
{
    // Shares its address with importDetail; only the HTTP method tells an update from a read.
    return client_.patch<ImportDraft>(importPath(id), std::move(request));
}

QCoro::Task<ImportDraft> ImportAPI::continueImportInBackground(QString id, bool notifyWhenReady) const
{
    return client_.post<ImportDraft>(importPath(id, "/background"), BackgroundImportBody{notifyWhenReady});
}

QCoro::Task<RetryImportResponse> ImportAPI::retryImport(QString id, qint64 attempt) const
{
    return client_.post<RetryImportResponse>(importPath(id, "/retry"), RetryImportBody{attempt});
}

QCoro::Task<ImportDraft> ImportAPI::discardImport(QString id) const
{
    return client_.post<ImportDraft>(importPath(id, "/discard"), EmptyImportBody{});
}

QCoro::Task<PublishImportResponse> ImportAPI::publishImport(QString id, qint64 revision) const
{
    return client_.post<PublishImportResponse>(importPath(id, "/publish"), PublishImportBody{revision});
}

QCoro::Task<ImportAudioURL> ImportAPI::importAudioURL(QString id) const
{
    return client_.get<ImportAudioURL>(importPath(id, "/audio"));
}

} // namespace keldra
