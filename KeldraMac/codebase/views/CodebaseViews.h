#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace keldra {

class CodebaseDesignController;
class PacketFetching;
class RemoteCodebaseDesigns;

namespace CodebaseViews {

// Gives the controller its step rows and the desktop's file dialogs, over this window. The packet
// commands act for the account the lookup gives.
void install(CodebaseDesignController& controller, QWidget* window,
             std::function<std::optional<QString>()> currentAccount);
// Gives the remote designs their worker pickers and the read-only packet reader over `fetcher`.
void installRemote(RemoteCodebaseDesigns& designs, std::shared_ptr<PacketFetching> fetcher);

} // namespace CodebaseViews

} // namespace keldra
