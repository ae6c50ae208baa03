/*
 * Sorts SQLite failures into a few kinds and words them, once for logs and once for the user.
 * fromSQLite() chooses the result code, kindOf() maps it, and both texts are later built from the
 * stored kind. SQLite's own message is carried along but goes into neither text.
 */
#include "DatabaseError.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace keldra {

namespace {

DatabaseError::Kind kindOf(int resultCode)
{
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DatabaseError::Kind::notADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseError::Kind::locked;
    case SQLITE_FULL:
        return DatabaseError::Kind::diskFull;
    case SQLITE_READONLY:
    // A file that cannot be opened counts as readOnly, so the user is told to check the folder's
    // permissions.
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return DatabaseError::Kind::readOnly;
    default:
        return DatabaseError::Kind::other;
    }
}

QString kindName(DatabaseError::Kind kind)
{
    switch (kind) {
    case DatabaseError::Kind::notADatabase: return QStringLiteral("notADatabase");
    case DatabaseError::Kind::newerSchema: return QStringLiteral("newerSchema");
    case DatabaseError::Kind::locked: return QStringLiteral("locked");
    case DatabaseError::Kind::diskFull: return QStringLiteral("diskFull");
    case DatabaseError::Kind::readOnly: return QStringLiteral("readOnly");
    case DatabaseError::Kind::closed: return QStringLiteral("closed");
    case DatabaseError::Kind::invalidFolder: return QStringLiteral("invalidFolder");
    case DatabaseError::Kind::notFound: return QStringLiteral("notFound");
    case DatabaseError::Kind::fileSystem: return QStringLiteral("fileSystem");
    // Without a default label the compiler can warn here when a new kind has no name.
    case DatabaseError::Kind::other: break;
    }
    return QStringLiteral("other");
}

} // namespace

DatabaseError::DatabaseError(Kind kind, int resultCode, QString message)
    : kind_(kind)
    , resultCode_(resultCode)
    , message_(std::move(message))
{
}

DatabaseError DatabaseError::fromSQLite(const SQLite::Exception& error)
{
    // An exception that SQLiteCpp raises without a SQLite code carries -1; masked, that is 255, so
    // its kind is other and description() shows no number.
    const int code = error.getExtendedErrorCode() > 0 ? error.getExtendedErrorCode() : error.getErrorCode();
    return DatabaseError(kindOf(code), code, QString::fromUtf8(error.what()));
}

void DatabaseError::rethrowTranslated(std::exception_ptr error)
{
    // Throwing the held exception again is the way to learn its type. The pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const SQLite::Exception& e) {
        throw fromSQLite(e);
    }
}

QString DatabaseError::description() const
{
    QString text = QStringLiteral("DatabaseError.") + kindName(kind_);
    // Code 5 gives "DatabaseError.locked (5: database is locked)".
    if (resultCode_ > 0)
        text += QStringLiteral(" (%1: %2)").arg(resultCode_).arg(QString::fromUtf8(sqlite3_errstr(resultCode_)));
    return text;
}

QString DatabaseError::userMessage() const
{
    switch (kind_) {
    case Kind::notADatabase:
        return QStringLiteral("The local database file is damaged or is not a database.");
    case Kind::newerSchema:
        return QStringLiteral("The local database was created by a newer version of Keldra.");
    case Kind::locked:
        return QStringLiteral("The local database is in use by another program. Try again in a moment.");
    case Kind::diskFull:
        return QStringLiteral("The disk is full. Free some space and try again.");
    case Kind::readOnly:
        return QStringLiteral("The local database cannot be written. Check the permissions of its folder.");
    case Kind::closed:
        return QStringLiteral("The local database is closed.");
    case Kind::invalidFolder:
        return QStringLiteral("The local database folder name is not valid.");
    case Kind::notFound:
        return QStringLiteral("The local database folder does not exist.");
    case Kind::fileSystem:
        return QStringLiteral("The local database folder could not be created or removed.");
    case Kind::other:
        break;
    }
    return QStringLiteral("The local database reported an error.");
}

} // namespace keldra
