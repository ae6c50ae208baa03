#pragma once

#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookCommand.h"

#include <QWidget>

#include <functional>

class QMenu;
class QToolButton;

namespace keldra {

class NotebookEditor;
class Pasteboard;

// One cell's row controls: a toolbar shown while the pointer is over the row and a context menu.
// Each command control first selects the row's cell, so a menu on a cell that is not selected acts
// on that cell.
class NotebookCellRowView : public QWidget {
    Q_OBJECT
public:
    NotebookCellRowView(NotebookCellRow cell, NotebookEditor& editor, std::function<void(const QString&)> onAsk,
                        std::function<void(NotebookCommand)> onCommand, Pasteboard& pasteboard, QWidget* parent = nullptr);

    const NotebookCellRow& cell() const { return cell_; }
    bool copied() const { return copied_; }
    QWidget* toolbar() const { return toolbar_; }
    // The context menu as a right-click shows it.
    QMenu* contextMenu() const { return menu_; }

    // Selects the row's cell, clears a pending delete and sends the command.
    void send(NotebookCommand command);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QToolButton* addTool(const QString& symbol, const QString& help, const QString& objectName,
                         std::function<void()> action);
    void buildMenu();
    void copySource();

    NotebookCellRow cell_;
    NotebookEditor& editor_;
    std::function<void(const QString&)> onAsk_;
    std::function<void(NotebookCommand)> onCommand_;
    Pasteboard& pasteboard_;
    bool copied_ = false;
    QWidget* toolbar_ = nullptr;
    QMenu* menu_ = nullptr;
};

} // namespace keldra
