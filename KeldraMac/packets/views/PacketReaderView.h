#pragma once

#include "api/models/PacketDocument.h"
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
class QScrollArea;
class QVBoxLayout;

namespace keldra {

class Clock;
class MacPillTabBarBase;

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
    // The current tab's body, as shown.
    QWidget* body() const { return shownBody_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void revealSelectedTab();
    // The current tab's body in place of the one shown, at the opacity of a fade going on.
    void showBody();
    QWidget* makeHeader();
    QWidget* makeBody();
    QWidget* makePartBody(PacketPart part);
    QWidget* makeHandoffBody();
    QWidget* makeBuildBlock(QWidget* parent);
    QWidget* makeStartInstructions(QWidget* parent);
    PacketPullRequestsSection* takePullRequests(QWidget* parent);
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
    QScrollArea* tabScroll_;
    QVBoxLayout* body_;
    std::vector<PacketTab> tabs_;
    MacPillTabBarBase* tabBar_ = nullptr;
    PacketPullRequestsSection* pullRequests_ = nullptr;
    QPointer<QWidget> shownBody_;
    // Where the fade of a chosen tab's body stands.
    qreal bodyOpacity_ = 1;
};

// A tab's title ("Proposal", "Hand-off") and its symbol's name.
QString packetTabTitle(const PacketTab& tab);
QString packetTabSymbol(const PacketTab& tab);

// "1 of 3 tasks", "0 of 1 task".
QString taskProgressText(qint64 total, qint64 done);

} // namespace keldra
