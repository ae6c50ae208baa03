#pragma once

#include "core/Error.h"

#include <QString>

#include <exception>

namespace SQLite {
class Exception;
}

namespace keldra {

// A failure of the local database: opening, migrating, reading or writing it, or finding its
// folder. The description names the kind and SQLite's generic text for the result code; it never
// quotes SQL, values or paths. SQLite's own message (which names the table and column a constraint
// stopped) is kept apart, for the sync's failure reports.
class DatabaseError : public Error {
public:
    enum class Kind {
        notADatabase,  // the file exists but is not a SQLite database, or is damaged
        newerSchema,   // the file was migrated by a newer build of the program
        locked,        // another connection or process holds the file
        diskFull,      // the disk or the file system is full
        readOnly,      // the file or its folder cannot be written
        closed,        // the pool was closed
        invalidFolder, // a database folder that is not a plain relative path of safe names
        notFound,      // the database folder does not exist
        fileSystem,    // creating or removing a folder failed
        other,
    };

    DatabaseError(Kind kind, int resultCode = 0, QString message = {});

    // Classifies SQLite's result code.
    static DatabaseError fromSQLite(const SQLite::Exception& error);
    // Runs the current exception through fromSQLite when it is SQLite's; rethrows anything else.
    [[noreturn]] static void rethrowTranslated(std::exception_ptr error);

    Kind kind() const { return kind_; }
    // SQLite's extended result code, 0 when the failure did not come from SQLite.
    int resultCode() const { return resultCode_; }
    // SQLite's message for the failure, empty when it did not come from SQLite.
    const QString& message() const { return message_; }
    QString description() const;
    QString userMessage() const override;

private:
    Kind kind_;
    int resultCode_;
    QString message_;
};

} // namespace keldra
