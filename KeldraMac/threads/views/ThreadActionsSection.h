#pragma once

#include "threads/ThreadActionLists.h"
#include "ui/SectionFolds.h"

#include <QSet>
#include <QWidget>

#include <optional>
#include <tuple>
#include <vector>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class ThreadActionsController;
class ThreadActionCard;

// The "Suggested", "Other actions" and "Your actions" blocks of the Thread screen, with the field
// for an action of the user's own as the last row. Redraws its lists when the controller's lists
// or errors change; the field lives on across redraws so typing keeps its focus.
class ThreadActionsSection : public QWidget {
    Q_OBJECT

public:
    explicit ThreadActionsSection(ThreadActionsController* controller, QWidget* parent = nullptr);

    const SectionFolds& folds() const { return folds_; }

private:
    struct Shown {
        ThreadActionLists lists;
        std::optional<QString> recommendedError;
        std::optional<QString> actionDeleteError;
        SectionFolds folds;
        QSet<QString> hidden;
        bool operator==(const Shown& other) const
        {
            return lists == other.lists && recommendedError == other.recommendedError
                && actionDeleteError == other.actionDeleteError && folds.collapsed == other.folds.collapsed
                && hidden == other.hidden;
        }
    };

    QWidget* makeAddRow();
    void controllerChanged();
    void updateAddRow();
    void rebuild();
    // The block's header, and its body while open or folding; the body's layout, or none.
    QVBoxLayout* addBlock(QVBoxLayout& column, const QString& title, const QString& icon, const QString& key,
                          const QString& headerId, std::optional<int> count);
    QWidget* makePatternLinks(const std::vector<APIAppliedPattern>& applied, QWidget* parent);
    void addSuggested(QVBoxLayout& block, const Shown& shown);
    void addOtherActions(QVBoxLayout& block, const Shown& shown);
    void addOwnActions(QVBoxLayout& block, const Shown& shown);
    void startSuggestion(const APIRecommendedAction& action);

    ThreadActionsController* controller_;
    SectionFolds folds_;
    std::optional<Shown> shown_;
    // What was drawn before shown_: what a change folds, unfolds, removes or brings back.
    std::optional<Shown> before_;
    // The bodies drawn by this rebuild, each with whether it was open and is open.
    std::vector<std::tuple<QWidget*, bool, bool>> bodies_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    // Set while the add row is made, before it.
    QLineEdit* field_ = nullptr;
    QToolButton* send_ = nullptr;
    QWidget* addRow_;
};

} // namespace keldra
