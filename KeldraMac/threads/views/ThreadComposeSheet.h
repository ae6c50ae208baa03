#pragma once

#include "threads/ThreadComposeActions.h"
#include "threads/ThreadDetailViewModel.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace keldra {

class MailRows;
class ThreadAddUpdateButton;
class ThreadFeedbackView;
class ThreadOtherActionsView;

// The action sheet of one Thread, a window-modal dialog: its title and where it stands, four large
// moves that fit its placement, its suggested actions, the model's move error and the way to
// another action. It reads the model and never changes it: every act is one of the screen's
// callbacks. While one of its own acts is awaited the whole sheet is disabled, so a second cannot
// start. The screen closes it.
class ThreadComposeSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr qreal buttonGap = 8;
    static constexpr qreal buttonAspect = 4.0 / 3.0;
    static constexpr int minimumWidth = 460;
    static constexpr int minimumHeight = 600;

    // One of the four large buttons.
    struct ActionButton {
        enum class Kind { move, archive, feedback };
        QString title;
        QString symbol;
        QString identifier;
        Kind kind;
        ThreadMove move = ThreadMove::dismissed; // for Kind::move
        bool operator==(const ActionButton&) const = default;
    };

    ThreadComposeSheet(ThreadDetailViewModel& viewModel, ThreadComposeActions actions, QWidget* parent = nullptr);
    ~ThreadComposeSheet() override;

    // The four buttons, in order, for a placement.
    static std::array<ActionButton, 4> actionButtons(ThreadDetailViewModel::Placement placement);
    // "Action owed", "Unclear", "Resolved" or "Archived"; the note follows only an owed action.
    static QString statusLine(ThreadDetailViewModel::Placement placement, const std::optional<QString>& note);
    // A tile's height for a measured row width: a quarter of the row less its gaps over the aspect,
    // never under 64.
    static qreal tileHeight(qreal rowWidth);
    // The suggested actions, then the alternative ones.
    static std::vector<APIRecommendedAction> suggestionList(const ThreadDetailViewModel& viewModel);

    bool isWorking() const { return isWorking_; }
    bool showOtherActions() const { return showOtherActions_; }
    bool showFeedback() const { return showFeedback_; }
    qreal buttonRowWidth() const { return buttonRowWidth_; }

    void setShowOtherActions(bool show);
    void setShowFeedback(bool show);

signals:
    void isWorkingChanged(bool isWorking);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeRoot();
    QWidget* makeHeader();
    QWidget* makeButtonRow();
    QAbstractButton* makeAnotherActionBar(QWidget* parent);
    void refreshHeader();
    void refreshButtons();
    void refreshSuggestions();
    void refreshTileHeights();
    void refreshMoveError();
    void startSuggestion(const QString& id) const;
    void runWorking(const ActionButton& button);
    void runAddUpdate();
    void runWorkingTask(std::function<QCoro::Task<void>()> act);
    void setWorking(bool working);
    void showPage();
    void goBack();

    QPointer<ThreadDetailViewModel> viewModel_;
    ThreadComposeActions actions_;
    bool isWorking_ = false;
    bool showOtherActions_ = false;
    bool showFeedback_ = false;
    qreal buttonRowWidth_ = 0;

    QWidget* navigationBar_ = nullptr;
    QLabel* navigationTitle_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* root_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    std::array<QAbstractButton*, 4> tiles_{};
    ThreadAddUpdateButton* addUpdate_ = nullptr;
    MailRows* suggestions_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QLabel* moveError_ = nullptr;
    ThreadOtherActionsView* otherActions_ = nullptr;
    ThreadFeedbackView* feedback_ = nullptr;
};

} // namespace keldra
