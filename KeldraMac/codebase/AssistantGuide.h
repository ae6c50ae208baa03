#pragma once

#include "codebase/AssistantHost.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace keldra {

// How to connect one outside assistant to the backend in use: what to click, what to run, the
// connector's address. Rebuilt whenever it is shown; nothing is stored.
struct AssistantGuide {
    struct Fallback {
        QString title;
        QStringList commands;
        QString note;
        bool operator==(const Fallback&) const = default;
    };
    struct MorningTask {
        QString title;
        QString request;
        QString note;
        bool operator==(const MorningTask&) const = default;
    };

    AssistantHost host = AssistantHost::claude;
    QString summary;
    QStringList steps;
    QStringList commands;
    std::optional<QString> connectorURL;
    std::optional<QString> note;
    std::optional<Fallback> fallback;
    // Set when the server in use is not one the steps cover: they are written for production.
    std::optional<QString> apiNotice;
    QString server;
    std::optional<MorningTask> morningTask;

    bool operator==(const AssistantGuide&) const = default;

    static AssistantGuide make(AssistantHost host, const QString& server);
    // The known server a base-URL text names (one trailing "/" allowed); exact otherwise.
    static std::optional<QString> knownServer(const QString& server);
    static QString productionServer();
};

} // namespace keldra
