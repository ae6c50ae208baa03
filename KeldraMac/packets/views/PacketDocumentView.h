#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketRootInfo.h"
#include "packets/PacketEditingActions.h"
#include "packets/PacketPresentation.h"
#include "packets/views/PacketHandoffView.h"
#include "packets/views/PacketPullRequestsSection.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace keldra {

class Clock;
class MacPillTabBarBase;
class PacketAutoPush;
class PacketSectionsView;
class PacketTasksView;

// A packet as its document: a header with the packet's state, task progress, the push status of
// its folder on this computer, its name and refresh, a tab per part and the hand-off, and the
// chosen tab's content with the validation issues of that part above it.
class PacketDocumentView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // Reads the packet again.
        std::function<QCoro::Task<void>()> reload;
        // None: the pull requests are read-only.
        PacketPullRequestsSection::Edit editPullRequest;
        // None: no pull-request search is offered.
        PacketHandoffView::Search searchPullRequests;
    };

    PacketDocumentView(PacketDocument document, Actions actions, PacketAutoPush& autoPush, const Clock& clock,
                       QWidget* parent = nullptr);

    const PacketDocument& document() const { return document_; }
    void setDocument(PacketDocument document);
    // What the sections and tasks may write; none keeps them read-only.
    void setEditing(std::optional<PacketEditingActions> editing);
    // Where the packet lives on this computer, for the hand-off.
    void setPlace(std::optional<QString> checkoutFolder, std::optional<PacketRootInfo> root);

    const std::optional<PacketTab>& selected() const { return selected_; }
    PacketTab currentTab() const;
    void select(const PacketTab& tab);
    // A part's title is followed by a warning sign while that part has an error.
    static QString tabTitle(const PacketDocument& document, const PacketTab& tab);

    MacPillTabBarBase* tabBar() const { return tabBar_; }
    // None unless the hand-off tab shows.
    PacketHandoffView* handoff() const { return handoff_; }
    // The current file's sections while a proposal or design with a structure shows.
    PacketSectionsView* sections() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void refresh();
    QWidget* makeStatusRow();
    QWidget* makeSyncStatus(QWidget* parent);
    QWidget* makeRefreshButton(QWidget* parent);
    void showTabs();
    QWidget* makeContent();
    QWidget* makePartContent(PacketPart part);
    // The tasks file's view, the one shown when it is the same file.
    PacketTasksView* tasksView(const PacketFileStructure& structure);
    QWidget* makeIssues(const std::vector<PacketIssue>& issues, QWidget* parent);
    QWidget* takeHandoff();

    PacketDocument document_;
    Actions actions_;
    PacketAutoPush& autoPush_;
    const Clock& clock_;
    std::optional<PacketEditingActions> editing_;
    std::optional<QString> checkoutFolder_;
    std::optional<PacketRootInfo> root_;
    std::optional<PacketTab> selected_;
    QVBoxLayout* statusSlot_;
    QHBoxLayout* tabRow_;
    QVBoxLayout* content_;
    std::vector<QString> tabTitles_;
    MacPillTabBarBase* tabBar_ = nullptr;
    QPointer<PacketSectionsView> sections_;
    QPointer<PacketHandoffView> handoff_;
    // Kept while the tasks file shows, so that a tick's answer reaches the view that asked.
    QPointer<PacketTasksView> tasks_;
};

} // namespace keldra
