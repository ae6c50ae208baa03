#pragma once

#include "codebase/CodexQuestionGroup.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <set>
#include <stop_token>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace keldra {

class AppDatabase;
class ShapeSyncManager;

// The Codex tab: the questions the program asked Codex, what Codex said while it worked and its
// answers, kept current from the account's Codex log, with "Clear".
class CodexActivityView : public QWidget {
    Q_OBJECT

public:
    // Without a sync manager (nobody signed in) the list stays empty.
    explicit CodexActivityView(std::shared_ptr<ShapeSyncManager> sync, QWidget* parent = nullptr);
    ~CodexActivityView() override;

    const std::vector<CodexQuestionGroup>& groups() const { return groups_; }
    bool isExpanded(const QString& id) const { return expanded_.contains(id); }
    void toggle(const QString& id);
    void clear();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startObserving();
    void stopObserving();
    QCoro::Task<void> observe(std::shared_ptr<AppDatabase> database, std::shared_ptr<std::stop_source> stop);
    void setGroups(std::vector<CodexQuestionGroup> groups);
    void render();
    // Rows are made as they come into view: the next batch once the list is scrolled near its end.
    void buildRows(std::size_t count);
    void buildWhileNearTheEnd();
    QWidget* groupRow(const CodexQuestionGroup& group, QWidget* parent);
    QWidget* groupContent(const CodexQuestionGroup& group, bool open, QWidget* parent);

    std::shared_ptr<ShapeSyncManager> sync_;
    std::vector<CodexQuestionGroup> groups_;
    std::set<QString> expanded_;
    bool failed_ = false;
    std::shared_ptr<std::stop_source> observation_;
    QPushButton* clear_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // How many of the groups have rows.
    std::size_t built_ = 0;
    QLabel* emptyText_ = nullptr;
};

} // namespace keldra
