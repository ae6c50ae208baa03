#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace keldra {

// The user's description of every notebook sandbox: host folders shared in at "/data/<name>",
// pip requirements, hosts the sandbox may reach and tunnels to services the host reaches. The
// add operations apply the entry rules and throw NotebookSetupError; persistence is the store's.
struct NotebookSetup {
    struct Folder {
        QUuid id;
        // Unique within the setup regardless of case.
        QString name;
        // Absolute, links resolved, no trailing "/".
        QString path;
        // Kept as read; this platform makes none.
        std::optional<QByteArray> bookmark;

        bool operator==(const Folder&) const = default;
    };

    struct Tunnel {
        QUuid id;
        QString name;
        QString host;
        qint64 port = 0;
        qint64 localPort = 0;

        bool operator==(const Tunnel&) const = default;
    };

    QList<Folder> folders;
    QStringList packages;
    QStringList hosts;
    QList<Tunnel> tunnels;

    bool operator==(const NotebookSetup&) const = default;

    // Sorted keys, compact, "/" escaped. None when the text lacks a required key or has a wrong type.
    static std::optional<NotebookSetup> fromJSON(const QByteArray& text);
    QByteArray toJSON() const;

    // A requirement the same package as a stored one is not added again.
    void addPackage(const QString& entered);
    void addHost(const QString& entered);
    Tunnel addTunnel(const QString& name, const QString& host, qint64 port, qint64 localPort);
    // The stored folder when the location is already one; else a new one named after the picked
    // path's last component.
    Folder addFolder(const QString& pickedPath);
    // False when no folder has the id.
    bool renameFolder(const QUuid& id, const QString& text);
    void removePackage(const QString& package);
    void removeHost(const QString& host);
    void removeFolder(const QUuid& id);
    void removeTunnel(const QUuid& id);

    // PEP 503 form of the requirement's leading project name.
    static QString packageKey(const QString& requirement);
    static QString sanitizedFolderName(const QString& text);
    QString uniqueFolderName(const QString& base, const std::optional<QUuid>& excluding) const;
    // The picked location's path with links resolved and no trailing "/".
    static QString folderPath(const QString& picked);
    // The folder's path when it is a directory now; none otherwise.
    static std::optional<QString> resolvedURL(const Folder& folder);
    // Lower-cased and checked; throws invalidHost with the text as entered.
    static QString normalizedHost(const QString& entered);
};

} // namespace keldra
