#pragma once

#include "app/MacViewEnvironment.h"
#include "tasks/TaskItem.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class MacTabSession;
class TasksViewModel;

// The detail screen of a task, read afresh from the tab's task list on every change: the title with
// its completion box, the memory it came from, due date, priority, category and source, the tags,
// "Start Task" and a menu of further actions. Every edit goes through the tab's task list model.
class MacTaskDetailView : public QWidget {
    Q_OBJECT

public:
    MacTaskDetailView(const MacViewEnvironment& env, QString taskId, QString tabId,
                      std::shared_ptr<MacTabSession> session, QWidget* parent = nullptr);

    const QString& taskId() const { return taskId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }
    // The task as the tab's list has it now.
    std::optional<TaskItem> task() const;

    // What the controls do.
    void startTask();
    void closeFromBreadcrumb();
    void showDuePicker(QWidget* anchor);
    void rename(const QString& text);
    void trash();
    QMenu* moreMenu() const { return moreMenu_; }
    // The trash question for the task as it is now: its stored title shown as plain text.
    std::unique_ptr<QMessageBox> trashQuestion();

private:
    TasksViewModel& model() const;
    void connectModel();
    void bindDatabase();
    void refresh();
    QWidget* header(const std::optional<TaskItem>& task);
    QWidget* body(const TaskItem& task);
    QWidget* titleRow(const TaskItem& task, QWidget* parent);
    QWidget* sourceLine(const QString& memoryTitle, QWidget* parent);
    QWidget* properties(const TaskItem& task, QWidget* parent);
    QWidget* tags(const TaskItem& task, QWidget* parent);
    QWidget* actions(const TaskItem& task, QWidget* parent);
    QWidget* missing();
    void fillMoreMenu(const TaskItem& task);
    void askRename();
    void askTrash();

    MacViewEnvironment env_;
    QString taskId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    // What the completion box showed when clicked, for the box of the page made for the change.
    std::optional<qreal> completionFrom_;
    QPointer<QPushButton> completionBox_;
    QMenu* moreMenu_ = nullptr;
};

} // namespace keldra
