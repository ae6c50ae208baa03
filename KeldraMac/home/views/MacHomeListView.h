#pragma once

#include "api/models/ThreadsRegenerationStatus.h"
#include "app/MacViewEnvironment.h"
#include "home/HomeLens.h"
#include "threads/MacThreadScope.h"
#include "threads/ThreadTrack.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace keldra {

class HomeListLoader;
class MacHomeTimeView;
class MacPinnedHeaders;
class MacRefreshButton;
class ThreadsViewModel;

// The home screen of the list pane: the "Home" header with refresh and "Refresh Threads", the
// List/Day/Week lens kept across launches, and the content the lens and the Threads list's state
// call for (the loading placeholder, the failure with "Retry", the list body, or the time view).
// It carries the home loads and the refresh confirmation, rename and failure dialogs.
class MacHomeListView : public QWidget {
    Q_OBJECT

public:
    enum class Content { timeView, placeholder, error, list };

    explicit MacHomeListView(const MacViewEnvironment& env, QWidget* parent = nullptr);
    ~MacHomeListView() override;

    int loadRequestID() const;
    HomeLens lens() const { return lens_; }
    void setLens(HomeLens lens);
    Content content() const;

    // The active tab's scope of the list: all when no tab is active, where choosing one does nothing.
    MacThreadScope threadScope() const;
    void setThreadScope(MacThreadScope scope);

    // The body the list content shows; the screen takes ownership and drops the previous one.
    QWidget* listBody() const { return listBody_; }
    void setListBody(QWidget* body);
    MacHomeTimeView* timeView() const { return timeView_; }

    // Rename: the row menu sets the target, which opens the rename dialog.
    const std::optional<ThreadTrack>& renameTarget() const { return renameTarget_; }
    void setRenameTarget(std::optional<ThreadTrack> target, QString text);

    bool showRefreshConfirmation() const { return refreshDialog_ != nullptr; }
    const std::optional<ThreadsRegenerationStatus>& refreshStatus() const { return refreshStatus_; }
    // "Refresh Threads": asks the rebuild status, then opens the confirmation.
    void confirmRefresh();

private:
    QWidget* makeHeader();
    QWidget* makeLensPicker();
    QWidget* makeErrorState();
    void updateContent();
    void showContent(QWidget* target);
    void updateHeader();
    void presentRefreshConfirmation();
    void closeRefreshConfirmation();
    void presentRename();
    void presentActionError();

    MacViewEnvironment env_;
    ThreadsViewModel& threads_;
    HomeListLoader* loader_;
    HomeLens lens_;
    MacPinnedHeaders* pinnedHeaders_;
    QString searchText_;
    bool showFavoritesOnly_ = false;
    MacRefreshButton* refreshButton_ = nullptr;
    QAction* refreshThreadsAction_ = nullptr;
    QButtonGroup* lensGroup_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QWidget* errorState_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* listBody_ = nullptr;
    MacHomeTimeView* timeView_ = nullptr;
    std::optional<ThreadTrack> renameTarget_;
    QString renameText_;
    QPointer<QDialog> renameDialog_;
    std::optional<ThreadsRegenerationStatus> refreshStatus_;
    QPointer<QDialog> refreshDialog_;
    QPointer<QMessageBox> actionErrorAlert_;
};

} // namespace keldra
