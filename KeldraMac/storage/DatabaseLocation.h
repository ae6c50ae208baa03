#pragma once

#include <QString>

namespace keldra {

// Where account databases live: "<application support>/databases/<database folder>/keldra.sqlite",
// under the program's application-support root (AppStorageRoots). A database folder is a relative path of safe names, usually
// "<server folder>/<user id>".
//
// Folder names reach us from the backend (the user id is the ID token's subject), so every level
// must be one safe path segment, and removals check that what they delete lies strictly inside the
// databases root.
class DatabaseLocation {
public:
    static QString applicationSupportRoot();
    static QString databasesRoot();

    // Not empty, not "." or "..", and without "/", "\" or NUL.
    static bool isSafeSegment(const QString& name);
    // The name itself when it is a safe segment, else its percent-encoded form (dots included).
    static QString folderName(const QString& name);
    // "<server folder>/<user id>", each level made safe with folderName().
    static QString databaseFolder(const QString& serverFolder, const QString& userId);

    // The absolute folder of a database folder; throws DatabaseError::Kind::invalidFolder unless every
    // level is a safe segment.
    static QString folderPath(const QString& databaseFolder);
    static QString filePath(const QString& databaseFolder);

    // Deletes the folder with everything in it. Throws notFound when it does not exist and
    // invalidFolder when it does not resolve to a place strictly inside the databases root; a folder
    // that is a symbolic link loses the link only.
    static void removeFolder(const QString& databaseFolder);
    // Deletes the databases root itself (the link only, if it is one).
    static void removeRoot();

    static constexpr const char* fileName = "keldra.sqlite";
};

} // namespace keldra
