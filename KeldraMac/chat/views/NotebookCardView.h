#pragma once

#include "api/models/AgentProgress.h"
#include "api/models/NotebookCard.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace keldra {

class AgentProgressView;
class LineLimitedLabel;
class ProgressSpinner;

// The card of a notebook an answer builds: its title, how far the build is, an "Open" button when
// the placer gives an open action, and the run's plan while the build is under way. Read-only.
class NotebookCardView : public QWidget {
    Q_OBJECT

public:
    NotebookCardView(NotebookCard card, std::optional<AgentProgress> progress = std::nullopt,
                     std::function<void()> onOpen = {}, QWidget* parent = nullptr);

    // Under way while the state is none, "waiting" or "running" (exact comparison).
    static bool isInProgress(const NotebookCard& card);
    // The state label, followed by " · N of M steps" while a run with a plan builds the card.
    static QString statusText(const NotebookCard& card, const std::optional<AgentProgress>& progress);

    const NotebookCard& card() const { return card_; }
    void setCard(NotebookCard card);
    const std::optional<AgentProgress>& progress() const { return progress_; }
    void setProgress(std::optional<AgentProgress> progress);
    // None takes the "Open" button away.
    void setOnOpen(std::function<void()> onOpen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showsRun() const;
    void refresh();

    NotebookCard card_;
    std::optional<AgentProgress> progress_;
    std::function<void()> onOpen_;
    LineLimitedLabel* title_;
    ProgressSpinner* spinner_;
    QLabel* status_;
    QPushButton* open_;
    AgentProgressView* run_;
};

} // namespace keldra
