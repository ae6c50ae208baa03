#pragma once

#include "api/models/SuccessPattern.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// The success-pattern collection under a base path ("/api/private/mobile/profile/success-patterns"
// for the profile). A pattern's id is one path segment: "/" and "." in it are encoded, and an empty
// or dot id is refused before anything is sent (URLError). Sends through the client it is given,
// which must outlive every call.
class SuccessPatternEndpoints {
public:
    static constexpr char profileBase[] = "/api/private/mobile/profile/success-patterns";

    SuccessPatternEndpoints(const APIClient& client, QString base) : client_(client), base_(std::move(base)) {}

    QCoro::Task<SuccessPatternList> list() const;
    QCoro::Task<SuccessPatternDetail> detail(const QString& id) const;
    // The pattern after the review.
    QCoro::Task<SuccessPatternDetail> review(const QString& id, SuccessPatternReview::Body body) const;
    QCoro::Task<SuccessPatternSettings> settings() const;
    QCoro::Task<SuccessPatternSettings> updateSettings(bool enabled) const;

private:
    const APIClient& client_;
    QString base_;
};

} // namespace keldra
