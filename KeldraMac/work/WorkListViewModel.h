#pragma once

#include "work/WorkListSnapshot.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace keldra {

class AppDatabase;

// The work list, shared by the sidebar, the work list, its menus and the plan screens. Made without
// a database while nobody is signed in. The observation and clock that build its snapshot arrive with
// the work list.
class WorkListViewModel : public QObject {
    Q_OBJECT

public:
    explicit WorkListViewModel(std::shared_ptr<AppDatabase> database = nullptr, QObject* parent = nullptr);

    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    // Binds the model to the account's database; another database replaces the one it had.
    void start(std::shared_ptr<AppDatabase> database);

    // The current work list.
    const WorkListSnapshot& snapshot() const { return snapshot_; }
    // Notifies only when the list changes.
    void setSnapshot(WorkListSnapshot snapshot);

    // Whether the asset's local row is missing or marked deleted. False when it exists undeleted,
    // without a database, or when the read fails.
    QCoro::Task<bool> isDocumentGone(QString assetId) const;

    // Cancels the observation and clock tasks; none run yet.
    void stop() {}

signals:
    void snapshotChanged();

private:
    std::shared_ptr<AppDatabase> database_;
    WorkListSnapshot snapshot_;
};

} // namespace keldra
