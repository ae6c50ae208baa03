#pragma once

#include "Account.h"

#include <QString>

#include <memory>

namespace keldra {

class Defaults;

// The recordings store: the folder of an owner (an older build's user id, an account's key),
// made when missing and always a safe place below the recordings root.
class RecordingsLocation {
public:
    virtual ~RecordingsLocation() = default;
    virtual QString recordingsDirectory(const QString& owner) = 0;
};

// Moves, or discards, what an older build kept under the bare user id (database folder,
// recordings, import folders, work links) into an account's places. Never fails: every file-system
// error is ignored and the launch goes on. Running it again is harmless.
class AccountStorageMigration {
public:
    AccountStorageMigration(Defaults& defaults, std::shared_ptr<RecordingsLocation> recordings,
                            QString applicationSupport = defaultApplicationSupport());

    static QString defaultApplicationSupport();

    // With moveDatabase the old database and work links move to the account (an existing database
    // of the account wins); without it they are dropped. Recordings and imports always move.
    void migrateAccountStorage(const QString& fromFolder, const Account& to, bool moveDatabase);

    // Moves each entry of `from` into `to` unless something of that name is already there, then
    // removes `from` when it is left empty. Never overwrites, never merges into sub-folders.
    static void moveFolderContents(const QString& from, const QString& to);

private:
    void migrateDatabase(const QString& fromFolder, const Account& to, bool moveDatabase);
    void migrateWorkLinks(const QString& fromFolder, const Account& to, bool moveDatabase);

    Defaults& defaults_;
    std::shared_ptr<RecordingsLocation> recordings_;
    QString applicationSupport_;
};

} // namespace keldra
