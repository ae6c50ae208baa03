#pragma once

#include "work/WorkListItem.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace keldra {

class AppState;
class MacWorkMenuState;

// The breadcrumb bar of a work item, led by the item's title. It owns the menu state its menus
// share. The origin and the documents menu join it with the work item links.
class MacWorkBreadcrumb : public QWidget {
    Q_OBJECT

public:
    MacWorkBreadcrumb(AppState& appState, WorkListItem item, std::optional<QString> documentId, QString tabId,
                      QWidget* parent = nullptr);
    ~MacWorkBreadcrumb() override;

    const WorkListItem& item() const { return item_; }
    const std::optional<QString>& documentId() const { return documentId_; }
    const QString& tabId() const { return tabId_; }
    MacWorkMenuState& menuState() const { return *menuState_; }
    QString title() const;

    // A task group is named by its plan, else its task; anything else by its root document.
    static QString itemTitle(const WorkListItem& item);

private:
    void applyColors();

    QPointer<AppState> appState_;
    WorkListItem item_;
    std::optional<QString> documentId_;
    QString tabId_;
    MacWorkMenuState* menuState_;
    QLabel* title_;
};

} // namespace keldra
