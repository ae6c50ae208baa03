#pragma once

#include "search/EmailSearchController.h"
#include "launcher/views/LauncherModeMenu.h"
#include "launcher/views/LauncherServices.h"
#include "search/MacSearchModel.h"

class QLabel;
class QLineEdit;
class QListView;
class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace keldra {

class LauncherController;
class LauncherFilterRow;
class LauncherSearchRows;

// Search mode: the field, the scope chips, the account's items that match with what the backend
// search and the email search add, one sliding selection over them, the no-results line, the key
// legend and, once, the shortcut hint. The catalogue comes from the controller's cache at once and
// is read again from the account's database.
class LauncherSearchView : public LauncherModeView {
    Q_OBJECT

public:
    static constexpr qint64 emailPageSize = 20;
    static constexpr int maxResultsHeight = 340;

    LauncherSearchView(LauncherController& launcher, LauncherServices services, QWidget* parent = nullptr);
    ~LauncherSearchView() override;

    MacSearchModel& model() { return model_; }
    EmailSearchController& emails() { return emails_; }
    QLineEdit* field() const { return field_; }
    QListView* list() const { return list_; }
    int selection() const;
    // The rows as shown, sections and email results together.
    std::vector<MacSearchSection> sections() const;
    bool showsNoResults() const;

    bool handleKey(QKeyEvent& event) override;
    void focusField() override;
    bool canStartOver() const override;
    void startOver() override;

private:
    void appear();
    void loadCatalog();
    void render();
    void renderScopes();
    std::optional<MacSearchSection> emailSection() const;
    QString emailStatusText() const;
    void moveSelection(int step);
    void openSelected();
    void open(const MacSearchRow& row);
    bool runEmailAction(const MacSearchAction& action);
    void openShortcutSettings();

    LauncherController& launcher_;
    LauncherServices services_;
    MacSearchModel model_;
    EmailSearchController emails_;
    LauncherSearchRows* rows_;
    QLineEdit* field_;
    QToolButton* clear_;
    QHBoxLayout* scopes_;
    LauncherFilterRow* filters_;
    QListView* list_;
    QLabel* noResults_;
    QPushButton* hint_;
    QWidget* hintDivider_;
    std::vector<MacSearchScope> shownScopes_;
    int selection_ = 0;
    quint64 account_;
    // The field's text changed since the view last appeared.
    bool typedIn_ = false;
};

} // namespace keldra
