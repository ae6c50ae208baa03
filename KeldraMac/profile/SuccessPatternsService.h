#pragma once

#include "api/catalog/SuccessPatternEndpoints.h"
#include "profile/SuccessPatternsClient.h"

#include <QString>

#include <exception>
#include <memory>

namespace keldra {

class APIClient;

// The success-pattern operations over the account's backend client, each failure turned into its
// outcome: 403 "feature_disabled" is disabled, any 409 a conflict, the rest a sentence.
class SuccessPatternsService final : public SuccessPatternsClient {
public:
    SuccessPatternsService(std::shared_ptr<APIClient> api,
                           QString base = QString::fromLatin1(SuccessPatternEndpoints::profileBase))
        : api_(std::move(api)), base_(std::move(base))
    {
    }

    QCoro::Task<SuccessPatternOutcome<SuccessPatternList>> list() override;
    QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> detail(QString id) override;
    QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> review(QString id, SuccessPatternReview action,
                                                                    qint64 expectedVersion) override;
    QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> settings() override;
    QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> updateSettings(bool enabled) override;

    // The path every call starts from.
    const QString& base() const { return base_; }

    enum class Failure { failed, disabled, conflict };
    // The outcome kind of a failure and, for failed, its sentence.
    static std::pair<Failure, QString> classify(const std::exception_ptr& error);

private:
    template <class T>
    static SuccessPatternOutcome<T> outcomeOf(const std::exception_ptr& error);
    template <class T>
    static QCoro::Task<SuccessPatternOutcome<T>> attempt(QCoro::Task<T> call);

    std::shared_ptr<APIClient> api_;
    QString base_;
};

} // namespace keldra
