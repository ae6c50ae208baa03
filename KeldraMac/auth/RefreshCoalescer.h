#pragma once

#include "OAuthTokenResponse.h"
#include "SharedResult.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>

namespace keldra {

// Lets one refresh token be renewed by one request at a time in the whole process: a caller that
// arrives while a renewal of the same token runs gets that renewal's reply or error.
class RefreshCoalescer {
public:
    using Operation = std::function<QCoro::Task<OAuthTokenResponse>()>;

    static RefreshCoalescer& shared();

    QCoro::Task<OAuthTokenResponse> run(QString key, Operation operation);

private:
    std::map<QString, std::shared_ptr<SharedResult<OAuthTokenResponse>>> inFlight_;
};

} // namespace keldra
