#pragma once

#include <QByteArray>
#include <QString>

#include <QtGlobal>
#include <optional>

namespace sandcell {

// Where a notebook's host files live, one folder per notebook under `root`: "env" (its Python
// environment and "environment.json"), "work" and "out". Only computes paths; directory paths end
// in "/".
struct NotebookFolders {
    // What a notebook's environment was built with, as "environment.json" holds it.
    struct Environment {
        QString runtimeVersion;
        // Seconds since 2001-01-01 00:00:00 UTC.
        double createdAt = 0;
        quint64 quotaBytes = 0;

        // All three keys required, others ignored; none for anything else.
        static std::optional<Environment> decode(const QByteArray& json);
        QByteArray encoded() const;

        bool operator==(const Environment&) const = default;
    };

    QString root;

    explicit NotebookFolders(QString root);
    // Under the user's data folder: "Keldra/Notebooks/".
    static NotebookFolders defaultFolders();

    // 1 to 64 characters, each an ASCII letter or digit, "-" or "_": the id becomes a folder name.
    static bool isValidId(const QString& notebookId);
    // root + id + "/"; throws FileError (invalidFileName) for an id that is not valid.
    QString folder(const QString& notebookId) const;
    QString environment(const QString& notebookId) const;
    QString work(const QString& notebookId) const;
    QString out(const QString& notebookId) const;
    // The notebook's "environment.json"; none when the id, the file or its text is not valid.
    std::optional<Environment> readEnvironment(const QString& notebookId) const;

    bool operator==(const NotebookFolders&) const = default;
};

} // namespace sandcell
