#pragma once

#include "api/APIClient.h"
#include "api/models/NotebookFileTransfer.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

// Whole notebooks in and out as Jupyter files, and published results as CSV or Parquet files. The
// conversions happen in the backend; none of the calls is repeated after a failure.
class NotebookTransferEndpoints {
public:
    explicit NotebookTransferEndpoints(APIClient client) : client_(std::move(client)) {}

    QCoro::Task<NotebookFiles::UploadPlace> importPlace(NotebookFiles::UploadRequest request) const;
    QCoro::Task<NotebookFiles::Imported> importUploaded(NotebookFiles::ImportRequest request) const;
    // The notebook with its latest outputs as a Jupyter file's bytes; statuses other than 401 are
    // the caller's to judge.
    QCoro::Task<ConditionalReply> jupyterFile(QString notebookId) const;
    QCoro::Task<NotebookFiles::ResultExportPlace> resultExport(QString notebookId,
                                                               NotebookFiles::ResultExportRequest request) const;

private:
    APIClient client_;
};

} // namespace keldra
