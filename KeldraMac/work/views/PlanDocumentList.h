#pragma once

#include "core/Timestamp.h"
#include "work/WorkListItem.h"
#include "work/WorkStatusResult.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QMenu;
class QVBoxLayout;

namespace keldra {

class PlainButton;

// A plan's documents (the first three until the user asks for all) and the work linked to its task,
// each a row that opens on click and carries a context menu. The host says what a row's status is,
// the time its age counts to, what a click does and what the menus hold; the list knows nothing of tabs.
class PlanDocumentList : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<WorkStatusResult(const WorkAsset&)> status;
        std::function<Timestamp()> now;
        std::function<void(const WorkAsset&)> onOpen;
        std::function<void(const WorkListItem&)> onOpenLinked;
        std::function<void(QMenu&, const WorkAsset&)> documentMenu;
        std::function<void(QMenu&, const WorkListItem&)> linkedMenu;
    };

    static constexpr std::size_t shownUntilAll = 3;

    PlanDocumentList(std::vector<WorkAsset> documents, std::vector<WorkListItem> linkedWork, Hooks hooks,
                     QWidget* parent = nullptr);

    // New inputs keep the user's choice of all or the first three.
    void setInputs(std::vector<WorkAsset> documents, std::vector<WorkListItem> linkedWork);
    std::vector<WorkAsset> visibleDocuments() const;
    bool showsAll() const { return showsAll_; }
    // None with three documents or fewer.
    QAbstractButton* showAllButton() const { return showAll_; }
    // Each shows a `WorkDocumentRow`.
    const std::vector<PlainButton*>& documentRows() const { return documentRows_; }
    // Each shows a `WorkLinkedRow`.
    const std::vector<PlainButton*>& linkedRows() const { return linkedRows_; }
    bool isEmpty() const { return documents_.empty() && linkedWork_.empty(); }
    // An empty list stays hidden whoever shows it, so a host may hold one for rows still to come.
    void setVisible(bool visible) override;

signals:
    // A context menu, filled and about to show; tests read it here.
    void menuShown(QMenu* menu);

private:
    void rebuild();
    void toggleShowsAll();
    QString showAllText() const;
    PlainButton* documentRow(const WorkAsset& document, Timestamp now);
    PlainButton* linkedRow(const WorkListItem& item);
    PlainButton* clickableRow(QWidget* content, const QString& objectName, std::function<void()> open,
                              std::function<void(QMenu&)> fill);
    void showMenu(const std::function<void(QMenu&)>& fill, const QPoint& at);

    std::vector<WorkAsset> documents_;
    std::vector<WorkListItem> linkedWork_;
    Hooks hooks_;
    bool showsAll_ = false;
    QVBoxLayout* column_;
    QAbstractButton* showAll_ = nullptr;
    std::vector<PlainButton*> documentRows_;
    std::vector<PlainButton*> linkedRows_;
};

} // namespace keldra
