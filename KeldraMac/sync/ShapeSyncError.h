#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

namespace keldra {

// A failure of a shape request or of a shape's row write.
class ShapeSyncError : public Error {
public:
    enum class Kind {
        httpError,
        missingBaseRowForDetailSync,
        newRowWithoutRequiredValue,
        unreadableMessage,
        invalidResponse,
        unauthorized,
    };

    static ShapeSyncError httpError(int status);
    static ShapeSyncError missingBaseRowForDetailSync(QString tableName, std::optional<QString> id);
    // A row the local table does not hold came without a value for columns it requires and gives
    // no default for (`columns`: their names joined with ", ").
    static ShapeSyncError newRowWithoutRequiredValue(QString tableName, std::optional<QString> id, QString columns);
    static ShapeSyncError unreadableMessage(QString text);
    static ShapeSyncError invalidResponse() { return ShapeSyncError(Kind::invalidResponse); }
    static ShapeSyncError unauthorized() { return ShapeSyncError(Kind::unauthorized); }

    Kind kind() const { return kind_; }
    // The case and its values: httpError(500), missingBaseRowForDetailSync(tableName: "asset", id: nil).
    QString debugDescription() const;
    QString userMessage() const override;

private:
    explicit ShapeSyncError(Kind kind) : kind_(kind) {}

    Kind kind_;
    int status_ = 0;
    QString tableName_;
    std::optional<QString> id_;
    QString text_;
};

} // namespace keldra
