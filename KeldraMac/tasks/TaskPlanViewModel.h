#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The model of one shown task plan screen: the task it was made for. The plan's steps, documents
// and drafting come with the plan screens themselves.
class TaskPlanViewModel {
public:
    TaskPlanViewModel(QString taskId, QString taskTitle, bool hasExistingPlan, std::optional<QString> threadId)
        : taskId_(std::move(taskId))
        , taskTitle_(std::move(taskTitle))
        , hasExistingPlan_(hasExistingPlan)
        , threadId_(std::move(threadId))
    {
    }

    const QString& taskId() const { return taskId_; }
    const QString& taskTitle() const { return taskTitle_; }
    bool hasExistingPlan() const { return hasExistingPlan_; }
    const std::optional<QString>& threadId() const { return threadId_; }

private:
    QString taskId_;
    QString taskTitle_;
    bool hasExistingPlan_;
    std::optional<QString> threadId_;
};

} // namespace keldra
