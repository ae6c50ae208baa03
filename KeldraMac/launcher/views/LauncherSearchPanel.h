#pragma once

#include "api/models/EmailSearchItem.h"
#include "search/EmailSearchController.h"
#include "search/MacSearchModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class APIClient;
class AppDatabase;
class Defaults;
class EmailRecents;

// The launcher's search mode: a field, the account's own items that match (threads, memories,
// chats, tasks, documents, with what the backend's search adds), what the email search is doing, its
// results with their further pages, the notices of the search (Gmail operators, coverage, accounts
// that could not be searched), and the recently opened emails while the field is empty. A row
// opens the email; Escape dismisses the panel.
class LauncherSearchPanel : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const EmailSearchItem&)> openEmail;
        std::function<void()> dismiss;
        std::function<void(const LauncherAction&)> open;
        // The account's database when one is open, read each time the panel appears.
        std::function<std::shared_ptr<AppDatabase>()> database;
    };
    // The backend client when signed in, read each time the panel appears.
    using Client = std::function<std::shared_ptr<APIClient>()>;

    static constexpr qint64 pageSize = 20;

    LauncherSearchPanel(Client client, Defaults& defaults, Actions actions, EmailRecents* recents = nullptr,
                        QWidget* parent = nullptr);
    ~LauncherSearchPanel() override;

    EmailSearchController& controller() { return controller_; }
    MacSearchModel& model() { return model_; }
    QLineEdit* field() const { return field_; }
    void focusField();

    // Configures the search as it comes on screen: cached capabilities at once, the server's after.
    void appear();
    // Leaves the screen: the search stops and its results go.
    void disappear();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the window ends the launcher's search mode.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void renderRows();
    void renderNotices();
    QString statusText() const;
    bool showsRecents() const;
    // Whether rows name their account: the search or the recents span more than one.
    bool rowsShowAccount() const;
    void addRows(const std::vector<EmailSearchItem>& items, bool showAccount, int index);
    int addItemRows();
    void loadCatalog();
    void openFirst();
    void applyColors();

    Client client_;
    Defaults& defaults_;
    Actions actions_;
    EmailRecents* recents_;
    EmailSearchController controller_;
    MacSearchModel model_;
    QLineEdit* field_;
    QLabel* status_;
    QLabel* recentsTitle_;
    QLabel* notices_;
    QPushButton* switchMode_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QLabel* moreStatus_;
    QPushButton* more_;
    bool rowsShowAccount_ = false;
};

} // namespace keldra
