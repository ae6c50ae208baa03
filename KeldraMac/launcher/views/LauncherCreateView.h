#pragma once

#include "launcher/views/LauncherCreateItem.h"
#include "launcher/views/LauncherModeMenu.h"
#include "launcher/views/LauncherServices.h"

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

class LauncherController;
class PlainButton;
class LauncherCreateTile;
class LauncherHighlight;
class LauncherRowStagger;
struct LauncherAnimation;
class MacMicrophoneMenu;

// Create New: the tiles by section (a text note, a recording of each kind, the blank documents)
// under a filter field, and the task stage, where the line the user types about a document is
// planned or the document is opened blank. The line is the controller's draft, so it outlives the view.
class LauncherCreateView : public LauncherModeView {
    Q_OBJECT

public:
    static constexpr int tileColumns = 5;
    // The tiles' list scrolls beyond this height.
    static constexpr int maximumListHeight = 440;

    LauncherCreateView(LauncherController& launcher, LauncherServices services, QWidget* parent = nullptr);

    // None on the tiles.
    const std::optional<LauncherDeliverable>& stage() const { return stage_; }
    int selectedIndex() const { return selectedIndex_; }
    std::vector<LauncherCreateItem> filtered() const;
    QLineEdit* field() const { return stage_ ? taskField_ : tilesField_; }
    LauncherRowStagger& stagger() const { return *stagger_; }
    QScrollArea* tilesList() const { return list_; }
    const std::vector<LauncherCreateTile*>& tiles() const { return tileButtons_; }

    bool handleKey(QKeyEvent& event) override;
    void focusField() override;

    void open(LauncherCreateItem item);
    void openSelected();
    void backToTiles();
    void submitPlan();
    void createBlank();

    // Every line break becomes one space; a CR LF pair is one break.
    static QString singleLine(const QString& text);

private:
    void syncStage();
    void showStage(std::optional<LauncherDeliverable> stage);
    void renderTiles();
    void showSelection(const LauncherAnimation* animation);
    void renderTask();
    QWidget* backFace();
    void showBackChip(const LauncherDeliverable& deliverable);
    QWidget* section(LauncherCreateGroup group, const std::vector<LauncherCreateItem>& items, int firstIndex);
    QWidget* microphoneMenu();
    std::optional<LauncherAction> planAction() const;

    LauncherController& launcher_;
    LauncherServices services_;
    std::optional<LauncherDeliverable> stage_;
    std::optional<LauncherDeliverable> failedType_;
    int selectedIndex_ = 0;
    QWidget* tiles_;
    QLineEdit* tilesField_;
    LauncherRowStagger* stagger_;
    QScrollArea* list_;
    QWidget* grid_;
    QVBoxLayout* sections_;
    LauncherHighlight* tileHighlight_;
    // The tiles shown, in the filtered order.
    std::vector<LauncherCreateTile*> tileButtons_;
    QLabel* noMatch_;
    QWidget* task_;
    PlainButton* back_;
    QLabel* backChevron_ = nullptr;
    QLabel* backSymbol_ = nullptr;
    QLabel* backName_ = nullptr;
    QLineEdit* taskField_;
    QLabel* failure_;
    PlainButton* plan_;
    PlainButton* blank_;
    int shownCount_ = -1;
    // Stage changes after the first are animated.
    bool built_ = false;
    // The showing the stage was last settled for: a view built while the showing's signals go out
    // has settled it already and must not settle it again without the failure it took.
    int syncedPresentation_ = -1;
};

} // namespace keldra
