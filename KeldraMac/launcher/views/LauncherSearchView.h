#pragma once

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

class EmailSearchController;
class LauncherController;
class LauncherFilterRow;
class LauncherSearchRows;

// Search mode: the field, the scope chips, the search model's sections (the account's items that
// match, with what the backend search and the model's email search add), one sliding selection
// over them, the no-results line, the key legend and, once, the shortcut hint. The catalogue comes
// from the controller's cache at once and is read again from the account's database.
class LauncherSearchView : public LauncherModeView {
    Q_OBJECT

public:
    static constexpr int maxResultsHeight = 340;

    LauncherSearchView(LauncherController& launcher, LauncherServices services, QWidget* parent = nullptr);
    ~LauncherSearchView() override;

    MacSearchModel& model() { return model_; }
    EmailSearchController& emails() { return model_.emails(); }
    QLineEdit* field() const { return field_; }
    QListView* list() const { return list_; }
    int selection() const;
    bool showsNoResults() const;

    bool handleKey(QKeyEvent& event) override;
    void focusField() override;

private:
    void appear();
    void loadCatalog();
    void render();
    void renderScopes();
    void moveSelection(int step);
    void openSelected();
    void open(const MacSearchRow& row);
    void openShortcutSettings();

    LauncherController& launcher_;
    LauncherServices services_;
    MacSearchModel model_;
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
};

} // namespace keldra
