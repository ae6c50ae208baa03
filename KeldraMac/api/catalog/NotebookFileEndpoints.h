#pragma once

#include "api/APIClient.h"
#include "api/models/NotebookDataFile.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

// A notebook's data files: announced with their digest, then confirmed once their bytes are stored.
// Neither call is repeated after a network failure.
class NotebookFileEndpoints {
public:
    explicit NotebookFileEndpoints(APIClient client) : client_(std::move(client)) {}

    QCoro::Task<NotebookFileStart> startFile(QString notebookId, NotebookFileStartRequest request) const;
    QCoro::Task<NotebookFileCompleted> completeFile(QString notebookId, QString fileId) const;

private:
    APIClient client_;
};

} // namespace keldra
