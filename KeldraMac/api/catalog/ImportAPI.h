#pragma once

#include "api/models/ImportRequests.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// The body of a POST that takes no input: the backend gets "{}", never an empty body.
struct EmptyImportBody {};

// The backend's import drafts, and the upload of a staged file to the address it authorises.
// Sends through the client it is given, which must outlive every call. Nothing is caught or
// retried here beyond the transport's own rules: reads once, changes never.
class ImportAPI {
public:
    explicit ImportAPI(const APIClient& client) : client_(client) {}

    // The first page only, at most 100 drafts.
    QCoro::Task<ImportDraftPage> listImports() const;
    QCoro::Task<CreateImportResponse> createImport(CreateImportRequest request) const;
    QCoro::Task<ImportUploadAuthorization> requestUploadURL(QString id) const;
    QCoro::Task<void> uploadImportFile(QString stagedPath, ImportUploadAuthorization authorization) const;
    QCoro::Task<ImportDraft> completeImport(QString id) const;
    QCoro::Task<ImportDraftDetail> importDetail(QString id) const;
    QCoro::Task<ImportDraft> updateImport(QString id, UpdateImportRequest request) const;
    QCoro::Task<ImportDraft> continueImportInBackground(QString id, bool notifyWhenReady) const;
    QCoro::Task<RetryImportResponse> retryImport(QString id, qint64 attempt) const;
    QCoro::Task<ImportDraft> discardImport(QString id) const;
    QCoro::Task<PublishImportResponse> publishImport(QString id, qint64 revision) const;
    QCoro::Task<ImportAudioURL> importAudioURL(QString id) const;

private:
    const APIClient& client_;
};

void to_json(json::Json& j, const EmptyImportBody&);

} // namespace keldra
