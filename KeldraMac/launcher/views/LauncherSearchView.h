#pragma once

#include "launcher/views/LauncherModeMenu.h"
#include "launcher/views/LauncherServices.h"
#include "search/MacSearchModel.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QHBoxLayout;
class QToolButton;

namespace keldra {

class EmailSearchController;
class LauncherController;
class PlainButton;
class ProgressSpinner;
class LauncherFilterRow;
class LauncherHighlight;
class LauncherRowStagger;
struct LauncherAnimation;
class LauncherSearchRows;

// Search mode: the field, the scope chips, the search model's sections (the account's items that
// match, with what the backend search and the model's email search add), one sliding selection
// over them, the no-results line, the key legend and, once, the shortcut hint. The catalogue comes
// from the controller's cache at once and is read again from the account's database.
class LauncherSearchView : public LauncherModeView {
    Q_OBJECT

public:

    LauncherSearchView(LauncherController& launcher, LauncherServices services, QWidget* parent = nullptr);
    ~LauncherSearchView() override;

    MacSearchModel& model() { return model_; }
    EmailSearchController& emails() { return model_.emails(); }
    QLineEdit* field() const { return field_; }
    QListView* list() const { return list_; }
    int selection() const;
    bool showsNoResults() const;
    // The results area's height: 286 (or the last recents height) until the catalogue is read, 96
    // for no results, else the rows' own, under a ceiling the filter row and the hint bar lower.
    int resultsHeight() const;
    bool catalogReady() const { return catalogReady_; }
    LauncherRowStagger& stagger() const { return *stagger_; }

    bool handleKey(QKeyEvent& event) override;
    void focusField() override;
    bool canStartOver() const override;
    void startOver() override;

private:
    void appear();
    void loadCatalog();
    void render();
    void scrollIntoView(int line);
    void renderScopes();
    void showScope();
    void fitResults();
    // Runs the update of a bar, which may hide it only when mayLeave; a bar it brings in fades in
    // and one it takes away fades out.
    void showChrome(QWidget& bar, bool mayLeave, const std::function<void()>& update);
    void moveSelection(int step);
    void openSelected();
    void open(const MacSearchRow& row);
    void openShortcutSettings();

    LauncherController& launcher_;
    LauncherServices services_;
    MacSearchModel model_;
    LauncherSearchRows* rows_;
    LauncherRowStagger* stagger_;
    QLineEdit* field_;
    ProgressSpinner* spinner_;
    QToolButton* clear_;
    QHBoxLayout* scopes_;
    LauncherHighlight* scopeHighlight_;
    // How the next change of scope moves the wash: set by a click or Ctrl and a digit.
    const LauncherAnimation* scopeMotion_ = nullptr;
    LauncherFilterRow* filters_;
    QWidget* resultsDivider_;
    QWidget* results_;
    QListView* list_;
    QWidget* noResults_;
    QLabel* noResultsLine_;
    PlainButton* hint_;
    QWidget* hintDivider_;
    std::vector<MacSearchScope> shownScopes_;
    // The model's sections and selection the list shows.
    std::vector<MacSearchSection> shownSections_;
    int shownSelection_ = 0;
    bool catalogReady_ = false;
    // The height the results area is going to; none before the first render.
    int resultsTarget_ = -1;
    quint64 account_;
    // The field's text changed since the view last appeared.
    bool typedIn_ = false;
};

} // namespace keldra
