#pragma once

#include "packets/PacketPullRequestSearch.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace keldra {

class ProgressSpinner;

// Under a packet's pull requests: find new ones by the packet's branches and commits and, when a
// find linked nothing new, ask Codex to look harder. One search at a time; a search runs to its
// end even when the bar goes.
class PacketPullRequestSearchBar : public QWidget {
    Q_OBJECT

public:
    using Search = std::function<QCoro::Task<PacketPullRequestSearchResult>(PacketPullRequestSearch)>;

    explicit PacketPullRequestSearchBar(Search search, QWidget* parent = nullptr);

    void start(PacketPullRequestSearch mode);
    const std::optional<PacketPullRequestSearch>& running() const { return running_; }
    const std::optional<QString>& message() const { return message_; }
    bool offersCodex() const { return offersCodex_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* suggestButton() const { return suggest_; }

    static QString message(PacketPullRequestSearch mode, const PacketPullRequestSearchResult& result);

private:
    void finish(PacketPullRequestSearch mode, const PacketPullRequestSearchResult& result);
    void showState();

    Search search_;
    std::optional<PacketPullRequestSearch> running_;
    std::optional<QString> message_;
    bool offersCodex_ = false;
    QPushButton* find_;
    QPushButton* suggest_;
    ProgressSpinner* spinner_;
    QLabel* messageLabel_;
};

} // namespace keldra
