#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketRootInfo.h"
#include "packets/views/PacketPullRequestSearchBar.h"
#include "packets/views/PacketPullRequestsSection.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace keldra {

class Clock;
class PacketBuildSessionsView;
class PacketHandoffStart;

// A packet document's "Hand-off" tab: how to start the build until one has started, then the pull
// requests and build sessions with the start folded away, and what was built once it is done. The
// pull-request section, the build sessions, the start and the folded group keep their state (a
// copied mark, the focus) across rebuilds.
class PacketHandoffView : public QWidget {
    Q_OBJECT

public:
    using Search = PacketPullRequestSearchBar::Search;

    // No edit leaves the pull requests read-only; no search offers no search bar.
    PacketHandoffView(PacketDocument document, std::optional<QString> checkoutFolder, std::optional<PacketRootInfo> root,
                      PacketPullRequestsSection::Edit edit, Search search, const Clock& clock, QWidget* parent = nullptr);

    void setInputs(PacketDocument document, std::optional<QString> checkoutFolder, std::optional<PacketRootInfo> root);
    const PacketDocument& document() const { return document_; }

    bool showsStart() const { return showsStart_; }
    void setShowsStart(bool shows);
    PacketPullRequestsSection* pullRequests() const { return pullRequests_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void fill();
    void refreshPullRequests();
    QWidget* takePullRequests(QWidget* parent);
    QWidget* takeSessions(const std::vector<PacketBuildSession>& sessions, std::optional<PacketProgress> progress,
                          QWidget* parent);
    QWidget* takeStart(bool folded, QWidget* parent);
    void discardUnplaced();
    QWidget* makeFoldedStart(QWidget* parent);
    QWidget* makeBuiltSummary(const QString& heading, const std::vector<QString>& summary, QWidget* parent);

    PacketDocument document_;
    std::optional<QString> checkoutFolder_;
    std::optional<PacketRootInfo> root_;
    PacketPullRequestsSection::Edit edit_;
    Search search_;
    const Clock& clock_;
    bool showsStart_ = false;
    QVBoxLayout* column_;
    QPointer<PacketPullRequestsSection> pullRequests_;
    QPointer<PacketBuildSessionsView> sessions_;
    QPointer<PacketHandoffStart> start_;
};

} // namespace keldra
