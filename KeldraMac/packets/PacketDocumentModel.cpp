/*
 * Reads a packet and then works out where it lives on this computer. load awaits the reader, lets
 * placeOnThisComputer choose the checkout and decide whether a root must be looked up, and awaits
 * the resolver only in that case. The setters emit their signal only on a real change, so loading
 * the same packet again stays quiet.
 */
#include "packets/PacketDocumentModel.h"

#include "core/Detached.h"
#include "packets/BundledCLIPacketRoot.h"
#include "packets/PacketAgentCommands.h"

#include <algorithm>

namespace keldra {

namespace {

bool packetNeedsRoot(PacketState state)
{
    return state == PacketState::handedOff || state == PacketState::planned || state == PacketState::building;
}

std::optional<QUuid> connectionIdOf(const std::optional<CodebaseConnection>& connection)
{
    return connection ? std::optional(connection->id) : std::nullopt;
}

} // namespace

std::optional<CodebaseConnection> PacketDocumentModel::pickCheckout(const std::optional<QString>& repository,
                                                                    const std::vector<CodebaseConnection>& connections)
{
    if (!repository)
        return std::nullopt;
    const QString wanted = normalizedRepoIdentity(*repository);
    std::vector<const CodebaseConnection*> matching;
    for (const CodebaseConnection& connection : connections)
        if (connection.repositoryIdentity && normalizedRepoIdentity(*connection.repositoryIdentity) == wanted)
            matching.push_back(&connection);
    if (matching.empty())
        return std::nullopt;
    const auto authorized = std::find_if(matching.begin(), matching.end(),
                                         [](const CodebaseConnection* connection) { return connection->isAuthorized(); });
    // matching is not empty here, so its first entry is a valid fallback. With A unauthorized and
    // B and C authorized, B is picked.
    return **(authorized != matching.end() ? authorized : matching.begin());
}

// The parameters are taken by value because the coroutine still reads them after suspending, when
// a caller's references could be gone.
QCoro::Task<void> PacketDocumentModel::load(std::shared_ptr<PacketFetching> fetcher,
                                            std::shared_ptr<PacketRootResolving> resolver, QString assetID,
                                            std::vector<CodebaseConnection> connections)
{
    // Only a packet read now moves the checkout: a failed re-read leaves everything as it was.
    if (!co_await Bound(this)(readPacket(std::move(fetcher), std::move(assetID))))
        co_return;
    const std::optional<QString> rootToFind = placeOnThisComputer(connections);
    if (!rootToFind || !resolver)
        co_return;
    const std::optional<PacketRootInfo> root = co_await Bound(this)(resolver->packetRoot(*rootToFind));
    setRoot(root);
}

std::optional<QString> PacketDocumentModel::placeOnThisComputer(const std::vector<CodebaseConnection>& connections)
{
    const PacketDocument* shown = document();
    if (!shown)
        return std::nullopt;
    const PacketSummary& packet = shown->packet;
    std::optional<CodebaseConnection> pick =
        pickCheckout(packet.repo ? std::optional(packet.repo->identity) : std::nullopt, connections);
    // Ids are compared, so a connection whose other fields changed keeps its root. The root goes
    // before the checkout is set, so a listener of checkoutChanged does not see the new checkout
    // with the old root.
    if (connectionIdOf(pick) != connectionIdOf(checkout_))
        setRoot(std::nullopt);
    setCheckout(pick);
    // A root already present is not looked up again; an empty result leaves root_ unset, so the
    // next load asks once more.
    if (!pick || root_ || !packetNeedsRoot(packet.state))
        return std::nullopt;
    return pick->folderPath;
}

void PacketDocumentModel::setCheckout(std::optional<CodebaseConnection> checkout)
{
    if (checkout == checkout_)
        return;
    checkout_ = std::move(checkout);
    emit checkoutChanged();
}

void PacketDocumentModel::setRoot(std::optional<PacketRootInfo> root)
{
    if (root == root_)
        return;
    root_ = std::move(root);
    emit rootChanged();
}

} // namespace keldra
