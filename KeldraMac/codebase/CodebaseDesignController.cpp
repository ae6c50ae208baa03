#include "CodebaseDesignController.h"

namespace keldra {

CodebaseDesignController::CodebaseDesignController(const AppDependencies&, ManagedCodebaseService&, QObject* parent)
    : QObject(parent)
{
}

void CodebaseDesignController::setAccount(std::optional<QString> userId, std::optional<QString> server)
{
    userId_ = std::move(userId);
    server_ = std::move(server);
    emit accountChanged();
}

void CodebaseDesignController::receive(const QByteArray&)
{
}

} // namespace keldra
