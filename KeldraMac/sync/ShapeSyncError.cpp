/*
 * Creates shape failures whose filled fields depend on their kind, and renders them as text. A
 * factory sets just the fields its kind uses and debugDescription reads them back by kind, so a
 * value added to a kind has to be handled in both.
 */
#include "sync/ShapeSyncError.h"

#include "core/Quoted.h"

namespace keldra {

ShapeSyncError ShapeSyncError::httpError(int status)
{
    ShapeSyncError error(Kind::httpError);
    error.status_ = status;
    return error;
}

ShapeSyncError ShapeSyncError::missingBaseRowForDetailSync(QString tableName, std::optional<QString> id)
{
    ShapeSyncError error(Kind::missingBaseRowForDetailSync);
    error.tableName_ = std::move(tableName);
    error.id_ = std::move(id);
    return error;
}

ShapeSyncError ShapeSyncError::newRowWithoutRequiredValue(QString tableName, std::optional<QString> id,
                                                          QString columns)
{
    // text_ holds the joined column names for this kind but the message text for
    // unreadableMessage, so kind_ decides how it is read.
    ShapeSyncError error(Kind::newRowWithoutRequiredValue);
    error.tableName_ = std::move(tableName);
    error.id_ = std::move(id);
    error.text_ = std::move(columns);
    return error;
}

ShapeSyncError ShapeSyncError::unreadableMessage(QString text)
{
    ShapeSyncError error(Kind::unreadableMessage);
    error.text_ = std::move(text);
    return error;
}

QString ShapeSyncError::debugDescription() const
{
    switch (kind_) {
    case Kind::httpError:
        return QStringLiteral("httpError(%1)").arg(status_);
    case Kind::missingBaseRowForDetailSync:
        // Both values go into one arg call, so a table name that contains %2 is inserted as it
        // stands and not taken as a placeholder.
        return QStringLiteral("missingBaseRowForDetailSync(tableName: %1, id: %2)")
            .arg(quoted(tableName_), id_ ? QStringLiteral("Optional(%1)").arg(quoted(*id_)) : QStringLiteral("nil"));
    // The id is cut to its first eight characters, 123456789 to 12345678, while
    // missingBaseRowForDetailSync prints it whole.
    case Kind::newRowWithoutRequiredValue:
        return QStringLiteral("newRowWithoutRequiredValue(tableName: %1, id: %2, columns: %3)")
            .arg(quoted(tableName_), id_ ? QStringLiteral("Optional(%1)").arg(quoted(id_->left(8))) : QStringLiteral("nil"),
                 quoted(text_));
    case Kind::unreadableMessage:
        return QStringLiteral("unreadableMessage(%1)").arg(quoted(text_));
    case Kind::invalidResponse:
        return QStringLiteral("invalidResponse");
    case Kind::unauthorized:
        return QStringLiteral("unauthorized");
    }
    return {};
}

QString ShapeSyncError::userMessage() const
{
    return QStringLiteral("ShapeSyncError ") + debugDescription();
}

} // namespace keldra
