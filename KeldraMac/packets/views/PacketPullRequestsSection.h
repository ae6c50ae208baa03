#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketPullRequestAction.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace keldra {

class Clock;

// A packet's linked pull requests; with an edit action, links are added, confirmed and removed
// through it. The list changes only when the owner hands in the updated packet's.
class PacketPullRequestsSection : public QWidget {
    Q_OBJECT

public:
    // None on success, else the sentence to show.
    using Edit = std::function<QCoro::Task<std::optional<QString>>(PacketPullRequestAction, QString)>;

    PacketPullRequestsSection(std::vector<PacketPullRequest> pullRequests, Edit edit, QWidget* accessory,
                              const Clock& clock, QWidget* parent = nullptr);

    void setPullRequests(std::vector<PacketPullRequest> pullRequests);

    bool isAdding() const { return adding_; }
    const std::optional<QString>& busy() const { return busy_; }
    const std::optional<QString>& problem() const { return problem_; }
    QLineEdit* urlField() const { return urlField_; }

    void toggleAdding();
    void submit();
    void run(PacketPullRequestAction action, QString url, std::function<void()> then);

private:
    void rebuild();
    QWidget* makeRow(const PacketPullRequest& pullRequest);
    void finishEdit(const std::optional<QString>& message, const std::function<void()>& then);

    std::vector<PacketPullRequest> pullRequests_;
    Edit edit_;
    const Clock& clock_;
    bool adding_ = false;
    std::optional<QString> busy_;
    std::optional<QString> problem_;
    QPushButton* addButton_ = nullptr;
    QLabel* empty_;
    QVBoxLayout* rows_;
    QWidget* addForm_;
    QLineEdit* urlField_;
    QPushButton* linkButton_;
    QLabel* problemText_;
    QTimer* tick_;
};

// The colour of a pull request's state badge.
QColor pullRequestStateColor(const QString& state);

} // namespace keldra
