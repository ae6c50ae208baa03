#pragma once

#include "api/models/SuccessPattern.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

// What a success-pattern operation came to: a value, a sentence for the user, the feature switched
// off for the account, or a change made elsewhere meanwhile.
enum class SuccessPatternOutcomeKind { ok, failed, disabled, conflict };

template <class T>
struct SuccessPatternOutcome {
    using Kind = SuccessPatternOutcomeKind;

    Kind kind = Kind::failed;
    std::optional<T> value;
    QString message; // failed only

    static SuccessPatternOutcome ok(T value) { return {Kind::ok, std::move(value), {}}; }
    static SuccessPatternOutcome failed(QString message) { return {Kind::failed, std::nullopt, std::move(message)}; }
    static SuccessPatternOutcome disabled() { return {Kind::disabled, std::nullopt, {}}; }
    static SuccessPatternOutcome conflict() { return {Kind::conflict, std::nullopt, {}}; }
};

// The backend operations the success-pattern models use; none throws.
class SuccessPatternsClient {
public:
    virtual ~SuccessPatternsClient() = default;

    virtual QCoro::Task<SuccessPatternOutcome<SuccessPatternList>> list() = 0;
    virtual QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> detail(QString id) = 0;
    virtual QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> review(QString id, SuccessPatternReview action,
                                                                            qint64 expectedVersion) = 0;
    virtual QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> settings() = 0;
    virtual QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> updateSettings(bool enabled) = 0;
};

} // namespace keldra
