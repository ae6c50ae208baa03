#pragma once

#include "codebase/CodebaseDesignCapability.h"

#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

class AppDependencies;
class ManagedCodebaseService;

// Codebase designs run by the local codebase service for the signed-in user. For now it follows
// the user scope it works for and takes the service's replies; designs come with their issue.
// Main thread only.
class CodebaseDesignController : public QObject, public CodebaseDesignCapability {
    Q_OBJECT

public:
    CodebaseDesignController(const AppDependencies& deps, ManagedCodebaseService& service, QObject* parent = nullptr);

    const std::optional<QString>& userId() const { return userId_; }
    const std::optional<QString>& server() const { return server_; }
    // Resets the selections and switches to the user's scope; both none clears it.
    void setAccount(std::optional<QString> userId, std::optional<QString> server);
    // A reply relayed by the codebase service.
    void receive(const QByteArray& reply);

signals:
    void accountChanged();

private:
    std::optional<QString> userId_;
    std::optional<QString> server_;
};

} // namespace keldra
