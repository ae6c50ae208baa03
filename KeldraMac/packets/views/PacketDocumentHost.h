#pragma once

#include "codebase/CodebaseConnection.h"
#include "packets/PacketPullRequestSearch.h"
#include "packets/views/PacketReaderHost.h"

#include <functional>
#include <memory>
#include <vector>

namespace keldra {

class PacketAutoPush;
class PacketDocumentModel;
class PacketDocumentView;
class PacketPullRequestSearching;
class PacketPushing;
class PacketRootResolving;

// A document's packet as the place it is worked on: the reader, with where the packet lives on
// this computer, and its folder there pushed as it changes. The folder's auto-push starts after
// the load of the host coming on screen and stops when it leaves.
class PacketDocumentHost : public PacketReaderHost {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<PacketFetching> fetcher;
        std::shared_ptr<PacketRootResolving> resolver;
        // The stored connections, read at each load.
        std::function<std::vector<CodebaseConnection>()> connections;
        // Both none when this copy of the program has no command-line tool.
        std::shared_ptr<PacketPushing> pusher;
        std::shared_ptr<PacketPullRequestSearching> searcher;
    };

    // Takes ownership of classic.
    PacketDocumentHost(QString assetID, QString revision, QWidget* classic, Services services, const Clock& clock,
                       QWidget* parent = nullptr);
    ~PacketDocumentHost() override;

    PacketDocumentModel& documentModel() const;
    PacketAutoPush& autoPush() const { return *autoPush_; }
    // None until a packet shows.
    PacketDocumentView* documentView() const { return view_; }
    QCoro::Task<void> load() override;
    // Runs the search, reads the packet again and tells how many pull requests it gained.
    QCoro::Task<PacketPullRequestSearchResult> searchPullRequests(PacketPullRequestSearch mode);

protected:
    QWidget* makePacketView(const PacketDocument& document) override;
    void showPacket(const PacketDocument& document) override;
    void loaded() override;
    void leftScreen() override;

private:
    qsizetype pullRequestCount() const;

    Services services_;
    PacketAutoPush* autoPush_;
    PacketDocumentView* view_ = nullptr;
};

} // namespace keldra
