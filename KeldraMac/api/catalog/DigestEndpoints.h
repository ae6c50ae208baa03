#pragma once

#include "api/models/APIDailyDigestResult.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

class APIClient;

// The daily digest. Sends through the client it is given, which must outlive every call.
class DigestEndpoints {
public:
    explicit DigestEndpoints(const APIClient& client) : client_(client) {}

    // The digest of the given local day (YYYY-MM-DD), or the current one without a date; the
    // backend alone decides which day is current.
    QCoro::Task<APIDailyDigestResult> dailyDigest(std::optional<QString> date) const;

private:
    const APIClient& client_;
};

} // namespace keldra
