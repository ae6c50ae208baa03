#pragma once

#include "api/models/ThreadDetailResponse.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace keldra {

class APIClient;

// The one read the Thread detail model needs of the backend. The read is abandoned once its owner
// is destroyed.
class ThreadDetailFetching {
public:
    virtual ~ThreadDetailFetching() = default;
    virtual QCoro::Task<ThreadDetailResponse> threadDetail(QString id, QObject* owner) = 0;
};

// Reads through the backend client; a read in flight keeps the client alive.
class APIThreadDetailFetcher : public ThreadDetailFetching {
public:
    explicit APIThreadDetailFetcher(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<ThreadDetailResponse> threadDetail(QString id, QObject* owner) override;

private:
    std::shared_ptr<APIClient> client_;
};

} // namespace keldra
