#pragma once

#include "api/models/PacketRootInfo.h"
#include "codebase/CodebaseConnection.h"
#include "packets/PacketReaderModel.h"

#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class PacketRootResolving;

// The reader's state with where the packet lives on this computer: the connected folder of the
// packet's repository (the checkout) and, while the packet is being built, its packets root there.
class PacketDocumentModel : public PacketReaderModel {
    Q_OBJECT

public:
    explicit PacketDocumentModel(QObject* parent = nullptr) : PacketReaderModel(parent) {}

    const std::optional<CodebaseConnection>& checkout() const { return checkout_; }
    const std::optional<PacketRootInfo>& root() const { return root_; }

    // Reads the packet, then finds its checkout among the connections and, for a packet handed
    // off, planned or building, its root. A root found for the same checkout is kept.
    QCoro::Task<void> load(std::shared_ptr<PacketFetching> fetcher, std::shared_ptr<PacketRootResolving> resolver,
                           QString assetID, std::vector<CodebaseConnection> connections);

    // The first connection of the same repository that is authorized, else the first of it.
    static std::optional<CodebaseConnection> pickCheckout(const std::optional<QString>& repository,
                                                          const std::vector<CodebaseConnection>& connections);

signals:
    void checkoutChanged();
    void rootChanged();

private:
    // Sets the checkout of the packet shown; the folder whose root is still to be found, if any.
    std::optional<QString> placeOnThisComputer(const std::vector<CodebaseConnection>& connections);
    void setCheckout(std::optional<CodebaseConnection> checkout);
    void setRoot(std::optional<PacketRootInfo> root);

    std::optional<CodebaseConnection> checkout_;
    std::optional<PacketRootInfo> root_;
};

} // namespace keldra
