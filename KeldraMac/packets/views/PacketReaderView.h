#pragma once

#include "api/models/PacketRootInfo.h"
#include "packets/PacketPullRequestSearch.h"
#include "api/models/PacketDocument.h"
#include "packets/PacketEditingActions.h"
#include "packets/PacketPresentation.h"
#include "packets/views/PacketPullRequestsSection.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

#include <QPointer>

class QAction;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class Clock;
class MacPillTabBarBase;
class PacketSectionsView;

// One fetched packet: its state, name and progress, a tab per part and the hand-off, and the
// current tab's body. The chosen tab and the folded start commands last while the view shows newer
// documents. F5 (or the context menu's Refresh) reloads, with a busy bar until the reload ends.
class PacketReaderView : public QWidget {
    Q_OBJECT

public:
    using Refresh = std::function<QCoro::Task<void>()>;
    using EditPullRequest = PacketPullRequestsSection::Edit;

    PacketReaderView(PacketDocument document, std::function<void()> onEditDesign, Refresh refresh,
                     EditPullRequest editPullRequest, const Clock& clock, QWidget* parent = nullptr);

    const PacketDocument& document() const { return document_; }
    void setDocument(PacketDocument document);
    // What the proposal and design views may write; none keeps them read-only.
    void setEditing(std::optional<PacketEditingActions> editing);

    // The host's pull-request search: the hand-off then offers its search bar and refreshes the
    // packet's pull requests on its own now and then.
    void setPullRequestSearch(std::function<QCoro::Task<PacketPullRequestSearchResult>(PacketPullRequestSearch)> search);
    // As the packet's document: the tasks part as its checklist, and the build sessions as a table
    // of folders, branches, pull requests and sessions with the task progress in place of cards.
    void setDocumentLayout(bool document);
    // Where the packet lives on this computer, for the document's start instructions.
    void setPlace(std::optional<QString> checkoutFolder, std::optional<PacketRootInfo> root);
    // Made for the header's title row each time the header is built, after the name.
    void setHeaderAccessory(std::function<QWidget*(QWidget* parent)> make);

    const std::optional<PacketTab>& selected() const { return selected_; }
    PacketTab currentTab() const;
    void select(const PacketTab& tab);
    bool showsCommands() const { return showsCommands_; }
    void setShowsCommands(bool shows);

    void refresh();
    bool isRefreshing() const { return refreshing_; }
    QAction* refreshAction() const { return refreshAction_; }
    // None until the hand-off shows one.
    PacketPullRequestsSection* pullRequests() const { return pullRequests_; }
    MacPillTabBarBase* tabBar() const { return tabBar_; }
    // The current file's sections while a proposal or design with a structure shows.
    PacketSectionsView* sections() const;

private:
    void rebuild();
    QWidget* makeHeader();
    QWidget* makeBody();
    QWidget* makePartBody(PacketPart part);
    QWidget* makeHandoffBody();
    QWidget* makeBuildBlock(std::optional<PacketProgress> progress, QWidget* parent);
    QWidget* makeSessions(const std::vector<PacketBuildSession>& sessions, std::optional<PacketProgress> progress,
                          QWidget* parent);
    QWidget* makeStartInstructions(QWidget* parent);
    PacketPullRequestsSection* takePullRequests(QWidget* parent);
    PacketSectionsView* takeSections(const PacketFileStructure& structure);
    void endRefresh();

    PacketDocument document_;
    std::function<void()> onEditDesign_;
    Refresh refresh_;
    EditPullRequest editPullRequest_;
    const Clock& clock_;
    std::optional<PacketTab> selected_;
    bool showsCommands_ = false;
    bool refreshing_ = false;
    QAction* refreshAction_;
    QProgressBar* busyBar_;
    QVBoxLayout* header_;
    QHBoxLayout* tabRow_;
    QVBoxLayout* body_;
    std::vector<PacketTab> tabs_;
    MacPillTabBarBase* tabBar_ = nullptr;
    PacketPullRequestsSection* pullRequests_ = nullptr;
    std::optional<PacketEditingActions> editing_;
    std::function<QWidget*(QWidget*)> headerAccessory_;
    bool documentLayout_ = false;
    std::optional<QString> checkoutFolder_;
    std::optional<PacketRootInfo> root_;
    std::function<QCoro::Task<PacketPullRequestSearchResult>(PacketPullRequestSearch)> search_;
    QPointer<PacketSectionsView> sections_;
};

// "1 of 3 tasks", "0 of 1 task".
QString taskProgressText(qint64 total, qint64 done);

} // namespace keldra
