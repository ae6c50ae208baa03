#pragma once

#include "work/WorkListItem.h"
#include "work/WorkPathModel.h"
#include "work/views/MacWorkCard.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace keldra {

class AppState;
class MacWorkMenuDialogs;
class MacWorkMenuState;

// The path bar above a plan or one of its documents: where the work comes from, the plan, then
// the open document. Each segment leads back out; the plan and the document carry the work menu
// and open the plan's documents menu. It owns the menu state and dialogs its menus share.
class MacWorkBreadcrumb : public QWidget {
    Q_OBJECT

public:
    MacWorkBreadcrumb(AppState& appState, WorkListItem item, std::optional<QString> documentId, QString tabId,
                      MacWorkMenuItems::Actions actions = {}, QWidget* parent = nullptr);
    ~MacWorkBreadcrumb() override;

    // Shows another path in the same bar: its menu state, and the confirmations and errors it
    // presents, stay.
    void setPath(WorkListItem item, std::optional<QString> documentId);
    QSize sizeHint() const override;

    const WorkListItem& item() const { return item_; }
    const std::optional<QString>& documentId() const { return documentId_; }
    const QString& tabId() const { return tabId_; }
    const WorkPathModel& path() const { return path_; }
    MacWorkMenuState& menuState() const { return *menuState_; }
    MacWorkMenuDialogs& dialogs() const { return *dialogs_; }
    // The current segment's title: the document's when one is open, else the plan's.
    QString title() const;

    QPushButton* originButton() const { return origin_; }
    QPushButton* planButton() const { return plan_; }
    // The segment that opens the documents menu: the document's, else the plan's.
    QPushButton* menuButton() const { return menuButton_; }
    // Fills the documents menu: one entry per member, the shown one ticked.
    void fillDocumentsMenu(QMenu& menu);
    // Fills the work menu of the plan (no document) or of the open document.
    void fillWorkMenu(QMenu& menu, bool forDocument);

signals:
    // A menu filled and about to show; tests read it here.
    void menuShown(QMenu* menu);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPath();
    // The segments in the order they keep their room: the document, the plan, the origin.
    std::vector<QPushButton*> segmentsByPriority() const;
    // What the bar takes besides its segments: the chevrons and the gaps.
    int chevronsWidth() const;
    void fitSegments();
    QPushButton* makeOrigin();
    QPushButton* makeSegment(const QString& objectName, const QString& title, bool current, bool isMenu,
                             const WorkStatusResult& status, bool archived);
    QLabel* chevron();
    // A label's colour, or its symbol drawn in it, by the palette role it follows.
    struct Tint {
        using Color = QColor (*)();
        QLabel* label;
        QString symbol;
        int size;
        Color color;
        void apply() const;
    };
    QLabel* symbolLabel(const QString& name, int size, Tint::Color color, QWidget* parent);
    void tint(QLabel& label, Tint::Color color);
    void openOrigin();
    void openPlan();
    void choose(const WorkAsset& member);
    void popup(const std::function<void(QMenu&)>& fill, const QPoint& at);
    void applyColors();

    QPointer<AppState> appState_;
    WorkListItem item_;
    std::optional<QString> documentId_;
    QString tabId_;
    WorkPathModel path_;
    MacWorkMenuItems::Actions actions_;
    MacWorkMenuState* menuState_;
    MacWorkMenuDialogs* dialogs_;
    QHBoxLayout* row_ = nullptr;
    std::vector<QLabel*> chevrons_;
    QPushButton* origin_ = nullptr;
    QPushButton* plan_ = nullptr;
    QPushButton* menuButton_ = nullptr;
    std::vector<Tint> tints_;
};

} // namespace keldra
